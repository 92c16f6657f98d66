#include "com_main.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

#include "plib_worker_thread.h"
#include "visa_api.h"
#include "visa_resource.h"
#include "visa_resource_manager.h"

namespace {

constexpr uint32_t OPEN_TIMEOUT_MS = 2000;
constexpr uint32_t BASE_TIMEOUT_MS = 2000;
const QByteArray DOWNLOAD_COMMAND = "IQDA ";

// The instruments a search may report and the I/O library to use, from the settings.
void configure_seam()
{
    const QSettings settings("Tarvex", "Tarvex");
    std::vector<std::string> resources;
    for (const QString& r : settings.value("instruments/resources").toStringList())
        resources.push_back(r.toStdString());
    tarvex_visa::configure(resources, settings.value("instruments/visa_library").toString().toStdString());
}

}  // namespace

com_main_t::com_main_t() : m_resourceManager(nullptr)
{
    configure_seam();
    m_resourceManager = new visa_resource_manager_t(this);
}

com_main_t* com_main_t::instance()
{
    static com_main_t* worker = new com_main_t();  // lives until process exit
    return worker;
}

QThread* com_main_t::thread_instance()
{
    static QThread* thread = new QThread();
    return thread;
}

void com_main_t::start_thread()
{
    // The sessions close as the worker thread's last act, in that thread, whoever ends its
    // loop (aboutToQuit or stop_thread). A blocking call into the loop at shutdown could
    // arrive after the loop had ended and wait for ever.
    connect(thread_instance(), &QThread::finished, instance(), &com_main_t::_close_all,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    plib_worker_thread_t::start(instance(), thread_instance());
}

void com_main_t::stop_thread()
{
    plib_worker_thread_t::stop(thread_instance());
}

void com_main_t::_close_all()
{
    for (auto* table : {&m_scannedResources, &m_manualResources})
        for (visa_resource_t* r : *table)
            r->close();
}

uint32_t com_main_t::download_timeout_ms(qint64 payload_bytes)
{
    return BASE_TIMEOUT_MS + static_cast<uint32_t>(std::min<qint64>(payload_bytes / 1024, 3600000));
}

QString com_main_t::resource_name_for(const QString& address)
{
    if (address.compare("localhost", Qt::CaseInsensitive) == 0)
        return "LOCALHOST";
    return "TCPIP0::" + address + "::inst0::INSTR";
}

visa_resource_t* com_main_t::find_resource(const QString& name) const
{
    if (visa_resource_t* r = m_scannedResources.value(name, nullptr))
        return r;
    return m_manualResources.value(name, nullptr);
}

void com_main_t::reconnect_resource(visa_resource_t* resource)
{
    resource->close();
    resource->open(tarvex_visa::VI_NO_LOCK, OPEN_TIMEOUT_MS);
    emit sig_update_resource_info(resource->resource_name(), resource->idn());
}

void com_main_t::publish_resources()
{
    QVector<QString> names;
    for (auto* table : {&m_scannedResources, &m_manualResources})
        for (const QString& name : table->keys())
            names.append(name);
    emit sig_list_resources(names);
    for (auto* table : {&m_scannedResources, &m_manualResources})
        for (visa_resource_t* r : *table)
            if (r->is_open())
                emit sig_update_resource_info(r->resource_name(), r->idn());
}

void com_main_t::update_resource_list()
{
    QMap<QString, visa_resource_t*> scanned;
    for (const QString& name : m_resourceManager->find_resources("?*::INSTR")) {
        visa_resource_t* r = m_scannedResources.value(name, nullptr);
        scanned.insert(name, r != nullptr ? r : new visa_resource_t(name, m_resourceManager));
    }
    for (auto it = m_scannedResources.begin(); it != m_scannedResources.end(); ++it)
        if (!scanned.contains(it.key()))
            it.value()->deleteLater();
    m_scannedResources = scanned;
    for (const QString& name : m_manualResources.keys()) {
        if (m_scannedResources.contains(name))
            m_manualResources.take(name)->deleteLater();
    }
    publish_resources();
}

void com_main_t::add_tcpip_inst_res(QString ip)
{
    add_resource(resource_name_for(ip));
}

void com_main_t::add_resource(QString name)
{
    if (find_resource(name) != nullptr)
        return;
    m_manualResources.insert(name, new visa_resource_t(name, m_resourceManager));
    publish_resources();
}

void com_main_t::connect_resource(QString resName)
{
    if (visa_resource_t* r = find_resource(resName))
        reconnect_resource(r);
}

void com_main_t::download_waveform_data_to_inst(QString resName, QByteArray waveformData)
{
    visa_resource_t* r = find_resource(resName);
    if (r == nullptr) {
        // An unknown resource must not leave its row "downloading" for ever.
        emit sig_download_data_to_inst_callback(resName, false);
        return;
    }
    if (!r->is_open())
        reconnect_resource(r);
    const QByteArray message = DOWNLOAD_COMMAND + waveformData;
    r->set_timeout(download_timeout_ms(message.size()));
    int last = -1;
    r->set_progress([this, resName, &last](uint64_t done, uint64_t total) {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != last) {
            last = percent;
            emit sig_download_progress(resName, percent);
        }
    });
    const uint32_t written = r->write(message);
    r->set_progress(nullptr);
    r->set_timeout(BASE_TIMEOUT_MS);
    emit sig_download_data_to_inst_callback(resName, written == static_cast<uint32_t>(message.size()));
}
