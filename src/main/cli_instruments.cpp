/*
 * Runs com_main_t's instrument jobs in the calling thread and turns the signals it emits into
 * return values and printed lines. Both jobs connect lambdas that write to local variables, call
 * the worker, and read those variables right after the call, which works because the slots run
 * during it. The connections are cut before the locals go out of scope, since the shared worker
 * would otherwise call lambdas that refer to dead variables.
 */
#include "cli_instruments.h"

#include <iostream>

#include "com_main.h"

namespace {

// Text with "::" in it is taken as a finished resource string; other text is turned into one by
// the worker.
QString resource_of(const QString& given)
{
    return given.contains("::") ? given : com_main_t::resource_name_for(given);
}

}  // namespace

QStringList cli_instruments_t::list(bool discover)
{
    com_main_t* worker = com_main_t::instance();
    if (discover) {
        auto said = QObject::connect(worker, &com_main_t::sig_discovery_finished, [](const QString& summary) {
            std::cerr << "tarvex-cli: " << summary.toStdString() << std::endl;
        });
        worker->discover_resources();  // no thread here: the call runs at once
        QObject::disconnect(said);
    }
    QStringList names;
    auto c = QObject::connect(worker, &com_main_t::sig_list_resources, [&](const QVector<QString>& found) {
        // Cleared first, so that a repeated signal replaces the list and does not double its
        // names.
        names.clear();
        for (const QString& n : found)
            names << n;
    });
    worker->update_resource_list();  // no thread here: the call runs at once
    QObject::disconnect(c);
    return names;
}

bool cli_instruments_t::download(const QByteArray& payload, const QStringList& resources, uint32_t base_timeout_ms)
{
    com_main_t* worker = com_main_t::instance();
    if (base_timeout_ms > 0)
        worker->set_base_timeout_ms(base_timeout_ms);
    QString idn;
    QString reason;
    bool ok = false;
    auto info = QObject::connect(worker, &com_main_t::sig_update_resource_info,
                                 [&](const QString&, const QString& answer) { idn = answer; });
    auto error = QObject::connect(worker, &com_main_t::sig_resource_error,
                                  [&](const QString&, const QString& why) { reason = why; });
    auto done = QObject::connect(worker, &com_main_t::sig_download_data_to_inst_callback,
                                 [&](const QString&, bool success) { ok = success; });
    bool all = true;
    for (const QString& given : resources) {
        const QString name = resource_of(given);
        // Reset for each instrument, or a failure that sends no signal would show the previous
        // one's answer, reason or success.
        idn.clear();
        reason.clear();
        ok = false;
        worker->add_resource(name);
        worker->connect_resource(name);
        // A non-empty identification is what counts as connected; without it the payload is not
        // sent.
        const bool connected = !idn.isEmpty();
        if (connected)
            worker->download_waveform_data_to_inst(name, payload);
        std::cout << "instrument " << name.toStdString() << " idn '" << idn.toStdString() << "' "
                  << (!connected ? "connect failed" : ok ? "download ok" : "download failed") << std::endl;
        if (!ok)
            std::cerr << "tarvex-cli: " << name.toStdString() << ": "
                      << (connected ? "download failed: " : "cannot connect: ")
                      << (reason.isEmpty() ? std::string("no reason given") : reason.toStdString()) << std::endl;
        // One failure does not stop the loop: the remaining instruments still get the waveform. An
        // empty list gives true.
        all = all && ok;
    }
    QObject::disconnect(info);
    QObject::disconnect(error);
    QObject::disconnect(done);
    return all;
}
