#include "vm_instruments.h"

#include <mutex>

#include "com_main.h"

namespace {

std::mutex& jobs()
{
    static std::mutex m;
    return m;
}

}  // namespace

QString vm_instruments_t::resource_of(const QString& given)
{
    return given.contains("::") ? given : com_main_t::resource_name_for(given);
}

QStringList vm_instruments_t::list(bool discover, QString* summary)
{
    std::lock_guard<std::mutex> lock(jobs());
    com_main_t* worker = com_main_t::instance();
    if (discover) {
        auto said = QObject::connect(worker, &com_main_t::sig_discovery_finished, [summary](const QString& text) {
            if (summary)
                *summary = text;
        });
        worker->discover_resources();  // no thread here: the call runs at once
        QObject::disconnect(said);
    }
    QStringList names;
    auto c = QObject::connect(worker, &com_main_t::sig_list_resources, [&](const QVector<QString>& found) {
        names.clear();
        for (const QString& n : found)
            names << n;
    });
    worker->update_resource_list();  // no thread here: the call runs at once
    QObject::disconnect(c);
    return names;
}

vm_download_result_t vm_instruments_t::download(const QByteArray& payload, const QString& given,
                                                 uint32_t base_timeout_ms)
{
    std::lock_guard<std::mutex> lock(jobs());
    com_main_t* worker = com_main_t::instance();
    if (base_timeout_ms > 0)
        worker->set_base_timeout_ms(base_timeout_ms);
    vm_download_result_t r;
    r.resource = resource_of(given);
    auto info = QObject::connect(worker, &com_main_t::sig_update_resource_info,
                                 [&r](const QString&, const QString& answer) { r.idn = answer; });
    auto error = QObject::connect(worker, &com_main_t::sig_resource_error,
                                  [&r](const QString&, const QString& why) { r.reason = why; });
    auto done = QObject::connect(worker, &com_main_t::sig_download_data_to_inst_callback,
                                 [&r](const QString&, bool success) { r.ok = success; });
    worker->add_resource(r.resource);
    worker->connect_resource(r.resource);
    r.connected = !r.idn.isEmpty();
    if (r.connected)
        worker->download_waveform_data_to_inst(r.resource, payload);
    if (!r.ok && r.reason.isEmpty())
        r.reason = "no reason given";
    QObject::disconnect(info);
    QObject::disconnect(error);
    QObject::disconnect(done);
    return r;
}
