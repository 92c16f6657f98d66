/*
 * Keeps two tables of instrument resources, one filled by scans, the other by typed addresses and
 * network searches, and reports on them through signals. Lookups go through find_resource,
 * connecting through reconnect_resource, and the slots that change the list end in
 * publish_resources. A download looks up its resource, reconnects it if it has no session or
 * identification, then hands it to com_download_t::run, which occupies this thread until the
 * instrument confirms or the attempt fails. start_thread also arranges for the sessions to be
 * closed when the loop that stop_thread ends has finished.
 */
#include "com_main.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <mutex>
#include <thread>

#include "com_download.h"
#include "plib_worker_thread.h"
#include "visa_api.h"
#include "visa_discovery.h"
#include "visa_dnssd.h"
#include "visa_resource.h"
#include "visa_resource_manager.h"
#include "visa_tcp.h"

namespace {

constexpr uint32_t OPEN_TIMEOUT_MS = 2000;
constexpr unsigned long GRACEFUL_STOP_MS = 1500;  // time to close links politely at exit
constexpr unsigned long ABORTED_STOP_MS = 2000;   // then every wait is cut short

// The instruments a search may report and the I/O library to use, from the settings.
void read_seam_settings()
{
    const QSettings settings("Tarvex", "Tarvex");
    std::vector<std::string> resources;
    for (const QString& r : settings.value("instruments/resources").toStringList())
        resources.push_back(r.toStdString());
    tarvex_visa::configure(resources, settings.value("instruments/visa_library").toString().toStdString());
}

}  // namespace

void com_main_t::configure_io()
{
    // The worker's constructor and headless callers may both come here; call_once lets one of them
    // read the settings and makes the others wait for it. Later changes to these settings are not
    // picked up by this process.
    static std::once_flag once;
    std::call_once(once, read_seam_settings);
}

uint32_t com_main_t::configured_base_timeout_ms()
{
    const QSettings settings("Tarvex", "Tarvex");
    bool ok = false;
    const uint32_t timeout = settings.value("instruments/timeout_ms").toUInt(&ok);
    // A missing, non-numeric or zero setting gives the default, so a download never starts with a
    // zero base timeout from the settings.
    return ok && timeout > 0 ? timeout : DEFAULT_BASE_TIMEOUT_MS;
}

com_main_t::com_main_t() : m_resourceManager(nullptr)
{
    // The library and resource settings must be in place before the resource manager is created
    // below.
    configure_io();
    m_baseTimeoutMs = configured_base_timeout_ms();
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

// UniqueConnection keeps a repeated start from registering the closing of the sessions twice.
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
    // Stops in two stages, 1.5 s for a normal end and 2 s more after the abort, so the caller
    // waits about 3.5 s at most.
    QThread* thread = thread_instance();
    thread->quit();
    if (thread->wait(GRACEFUL_STOP_MS))
        return;
    // A request is still talking to an instrument: end its waits, then its links close at once.
    visa_tcp_t::abort_all(true);
    const bool ended = thread->wait(ABORTED_STOP_MS);
    if (!ended) {
        qWarning() << "the instrument thread did not end; leaving it to the process exit";
        return;  // it keeps the abort, so that it ends as soon as it can
    }
    // The thread has ended, so the abort is lifted; left set, it would go on cutting short the
    // waits of other sessions in this process.
    visa_tcp_t::abort_all(false);
}

void com_main_t::_close_all()
{
    // Only the sessions end here; the resource objects stay in their tables.
    for (auto* table : {&m_scannedResources, &m_manualResources})
        for (visa_resource_t* r : *table)
            r->close();
}

uint32_t com_main_t::download_timeout_ms(qint64 payload_bytes) const
{
    // With the default base of 10000 ms, a payload of 10 MiB adds 10240 ms, which gives 20240 ms
    // for the whole download.
    return com_download_t::timeout_ms(m_baseTimeoutMs, payload_bytes);
}

QString com_main_t::resource_name_for(const QString& address)
{
    if (address.compare("localhost", Qt::CaseInsensitive) == 0)
        return "LOCALHOST";
    // Tested before the host:port pattern, so that a full resource string is passed on unchanged.
    if (address.contains("::"))
        return address;  // already a resource string
    // "scope:5025" becomes "TCPIP0::scope::5025::SOCKET", while plain "scope" becomes
    // "TCPIP0::scope::inst0::INSTR". The host part may hold no colon or space.
    static const QRegularExpression host_port("^([^:\\s]+):(\\d{1,5})$");
    const auto m = host_port.match(address);
    if (m.hasMatch())
        return "TCPIP0::" + m.captured(1) + "::" + m.captured(2) + "::SOCKET";
    return "TCPIP0::" + address + "::inst0::INSTR";
}

QByteArray com_main_t::download_message(const QByteArray& payload, bool socket)
{
    return com_download_t::message(payload, socket);
}

visa_resource_t* com_main_t::find_resource(const QString& name) const
{
    // A scanned entry wins over a manual one of the same name. The result is null for an unknown
    // name, and the table keeps ownership.
    if (visa_resource_t* r = m_scannedResources.value(name, nullptr))
        return r;
    return m_manualResources.value(name, nullptr);
}

void com_main_t::reconnect_resource(visa_resource_t* resource)
{
    // Closes first, so that a reconnect starts from a fresh session. Success is judged by the
    // identification, not by the result of open.
    resource->close();
    resource->open(tarvex_visa::VI_NO_LOCK, OPEN_TIMEOUT_MS);
    if (resource->idn().isEmpty())
        emit sig_resource_error(resource->resource_name(), resource->last_error());
    // Sent after a failure as well, so that listeners replace an old identification with the empty
    // one.
    emit sig_update_resource_info(resource->resource_name(), resource->idn());
}

void com_main_t::publish_resources()
{
    QVector<QString> names;
    for (auto* table : {&m_scannedResources, &m_manualResources})
        for (const QString& name : table->keys())
            names.append(name);
    // The list of names goes out before the details, so that a listener has an entry for each name
    // when its identification arrives.
    emit sig_list_resources(names);
    for (auto* table : {&m_scannedResources, &m_manualResources})
        for (visa_resource_t* r : *table)
            if (r->is_open())
                emit sig_update_resource_info(r->resource_name(), r->idn());
}

void com_main_t::update_resource_list()
{
    // Builds the new table beside the old one: a name found again keeps its object, and with it
    // any open session. Names the user removed are skipped.
    QMap<QString, visa_resource_t*> scanned;
    for (const QString& name : m_resourceManager->find_resources("?*::INSTR")) {
        if (m_removed.contains(name))
            continue;
        visa_resource_t* r = m_scannedResources.value(name, nullptr);
        scanned.insert(name, r != nullptr ? r : new visa_resource_t(name, m_resourceManager));
    }
    // Uses the old table to find what has vanished, so it must run before the table is replaced
    // below.
    for (auto it = m_scannedResources.begin(); it != m_scannedResources.end(); ++it)
        if (!scanned.contains(it.key()))
            it.value()->deleteLater();
    m_scannedResources = scanned;
    // keys() returns a copy, which allows entries to be taken out of the map inside the loop. A
    // name now scanned leaves the manual table, so that it is not listed twice.
    for (const QString& name : m_manualResources.keys()) {
        if (m_scannedResources.contains(name))
            m_manualResources.take(name)->deleteLater();
    }
    publish_resources();
}

void com_main_t::discover_resources()
{
    // Both searches at once: the whole search stays within its 3 s.
    visa_dnssd_t::outcome_t browsed;
    std::string dnssd_reason;
    bool dnssd = false;
    // The thread writes browsed, dnssd_reason and dnssd by reference; none of them may be read
    // here before the join.
    std::thread browsing([&] { dnssd = visa_dnssd_t::browse(visa_discovery_t::DEFAULT_WAIT_MS, browsed, dnssd_reason); });
    std::vector<std::string> found = visa_discovery_t::broadcast_vxi11();
    browsing.join();
    // Counted before the DNS-SD names are merged in, so that the summary credits the broadcast
    // only with its own answers. With 2 answers and 3 services, one a duplicate and one unusable,
    // found grows to 3 while answered stays 2.
    const size_t answered = found.size();
    size_t unusable = 0;
    for (const visa_dnssd_t::service_t& s : browsed.found) {
        const std::string name = visa_dnssd_t::resource_for(s);
        if (name.empty())
            ++unusable;
        else if (std::find(found.begin(), found.end(), name) == found.end())
            found.push_back(name);
    }
    // Known names keep their present object and session; only new ones are added, closed until
    // someone connects them.
    for (const std::string& name : found)
        if (find_resource(QString::fromStdString(name)) == nullptr)
            m_manualResources.insert(QString::fromStdString(name),
                                     new visa_resource_t(QString::fromStdString(name), m_resourceManager));
    publish_resources();
    QString browse = dnssd ? QString("DNS-SD found %1 service(s)").arg(browsed.found.size())
                           : QString::fromStdString(dnssd_reason);
    if (unusable > 0)
        browse += QString(", %1 not usable (no instrument address or port)").arg(unusable);
    if (browsed.unresolved > 0)
        browse += QString(", %1 could not be resolved in time").arg(browsed.unresolved);
    emit sig_discovery_finished(QString("%1 instrument(s) answered the VXI-11 search; %2").arg(answered).arg(browse));
}

void com_main_t::add_tcpip_inst_res(QString ip)
{
    add_resource(resource_name_for(ip));
}

void com_main_t::add_resource(QString name)
{
    // Lifts an earlier removal, so that later scans may list the name again.
    m_removed.remove(name);
    if (find_resource(name) != nullptr)
        return;
    m_manualResources.insert(name, new visa_resource_t(name, m_resourceManager));
    publish_resources();
}

void com_main_t::remove_resource(QString resName)
{
    for (auto* table : {&m_scannedResources, &m_manualResources})
        if (visa_resource_t* r = table->take(resName)) {
            // Ends the link at once; the object itself is deleted later by the event loop.
            r->close();
            r->deleteLater();
        }
    // Remembered so that the next scan does not bring the name back.
    m_removed.insert(resName);
    publish_resources();
}

void com_main_t::connect_resource(QString resName)
{
    if (visa_resource_t* r = find_resource(resName))
        reconnect_resource(r);
}

void com_main_t::_download_failed(const QString& resName, const QString& reason)
{
    // The failing paths of the download slot go through here, so that each request is answered by
    // a callback.
    emit sig_resource_error(resName, reason);
    emit sig_download_data_to_inst_callback(resName, false);
}

void com_main_t::download_waveform_data_to_inst(QString resName, QByteArray waveformData)
{
    visa_resource_t* r = find_resource(resName);
    if (r == nullptr) {
        // An unknown resource must not leave its row "downloading" for ever.
        _download_failed(resName, "unknown resource");
        return;
    }
    // Reuses an open, identified session; otherwise makes one attempt to connect, and the same
    // test afterwards decides whether it worked.
    if (!r->is_open() || r->idn().isEmpty())
        reconnect_resource(r);
    if (!r->is_open() || r->idn().isEmpty()) {
        // Without an identification there is no instrument to confirm the download.
        _download_failed(resName, "not connected: " + r->last_error());
        return;
    }
    // Runs in this thread, so other queued requests wait until it returns. An empty reason means
    // that the instrument confirmed the waveform and reported no error.
    const QString reason = com_download_t::run(*r, waveformData, download_timeout_ms(waveformData.size()),
                                               [this, resName](int percent) { emit sig_download_progress(resName, percent); });
    if (!reason.isEmpty()) {
        _download_failed(resName, reason);
        return;
    }
    emit sig_download_data_to_inst_callback(resName, true);
}
