#include "com_main.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <thread>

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
constexpr int MOST_ERRORS = 16;                   // error queue entries read after a download
const QByteArray DOWNLOAD_COMMAND = "IQDA ";

// The leading number of a "SYST:ERR?" answer such as -222,"Data out of range"; 0 no error.
bool error_code_of(const QByteArray& answer, int& code)
{
    static const QRegularExpression number("^\\s*([+-]?\\d+)\\s*(,|$)");
    const auto m = number.match(QString::fromUtf8(answer));
    if (!m.hasMatch())
        return false;
    code = m.captured(1).toInt();
    return true;
}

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
    const QSettings settings("Tarvex", "Tarvex");
    bool ok = false;
    const uint32_t timeout = settings.value("instruments/timeout_ms").toUInt(&ok);
    if (ok && timeout > 0)
        m_baseTimeoutMs = timeout;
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
    visa_tcp_t::abort_all(false);
}

void com_main_t::_close_all()
{
    for (auto* table : {&m_scannedResources, &m_manualResources})
        for (visa_resource_t* r : *table)
            r->close();
}

uint32_t com_main_t::download_timeout_ms(qint64 payload_bytes) const
{
    return m_baseTimeoutMs + static_cast<uint32_t>(std::min<qint64>(payload_bytes / 1024, 3600000));
}

QString com_main_t::resource_name_for(const QString& address)
{
    if (address.compare("localhost", Qt::CaseInsensitive) == 0)
        return "LOCALHOST";
    if (address.contains("::"))
        return address;  // already a resource string
    static const QRegularExpression host_port("^([^:\\s]+):(\\d{1,5})$");
    const auto m = host_port.match(address);
    if (m.hasMatch())
        return "TCPIP0::" + m.captured(1) + "::" + m.captured(2) + "::SOCKET";
    return "TCPIP0::" + address + "::inst0::INSTR";
}

QByteArray com_main_t::download_message(const QByteArray& payload, bool socket)
{
    if (!socket)
        return DOWNLOAD_COMMAND + payload;
    const QByteArray length = QByteArray::number(payload.size());
    if (length.size() > 9)
        return QByteArray();  // a definite-length block counts its length in one digit
    return DOWNLOAD_COMMAND + "#" + QByteArray::number(length.size()) + length + payload + "\n";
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
    if (resource->idn().isEmpty())
        emit sig_resource_error(resource->resource_name(), resource->last_error());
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

void com_main_t::discover_resources()
{
    // Both searches at once: the whole search stays within its 3 s.
    std::vector<visa_dnssd_t::service_t> services;
    std::string dnssd_reason;
    bool dnssd = false;
    std::thread browsing([&] { dnssd = visa_dnssd_t::browse(visa_discovery_t::DEFAULT_WAIT_MS, services, dnssd_reason); });
    std::vector<std::string> found = visa_discovery_t::broadcast_vxi11();
    browsing.join();
    const size_t answered = found.size();
    for (const visa_dnssd_t::service_t& s : services) {
        const std::string name = visa_dnssd_t::resource_for(s);
        if (!name.empty() && std::find(found.begin(), found.end(), name) == found.end())
            found.push_back(name);
    }
    for (const std::string& name : found)
        if (find_resource(QString::fromStdString(name)) == nullptr)
            m_manualResources.insert(QString::fromStdString(name),
                                     new visa_resource_t(QString::fromStdString(name), m_resourceManager));
    publish_resources();
    const QString browse = dnssd ? QString("DNS-SD found %1 service(s)").arg(services.size())
                                 : QString::fromStdString(dnssd_reason);
    emit sig_discovery_finished(QString("%1 instrument(s) answered the VXI-11 search; %2").arg(answered).arg(browse));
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

void com_main_t::_download_failed(const QString& resName, const QString& reason)
{
    emit sig_resource_error(resName, reason);
    emit sig_download_data_to_inst_callback(resName, false);
}

QString com_main_t::_confirm(visa_resource_t* r)
{
    // The instrument has stored the waveform when it answers "*OPC?"; only then does its
    // error queue tell whether it took the waveform.
    const QByteArray done = r->query("*OPC?").trimmed();
    if (done.isEmpty())
        return "no answer to *OPC?: " + r->last_error();
    if (done != "1" && done != "+1")
        return "unexpected answer to *OPC?: '" + QString::fromUtf8(done.left(80)) + "'";
    QStringList errors;
    for (int i = 0; i < MOST_ERRORS; ++i) {
        const QByteArray answer = r->query("SYST:ERR?").trimmed();
        int code = 0;
        if (answer.isEmpty())
            return "no answer to SYST:ERR?: " + r->last_error();
        if (!error_code_of(answer, code))
            return "unexpected answer to SYST:ERR?: '" + QString::fromUtf8(answer.left(80)) + "'";
        if (code == 0)
            break;
        errors << QString::fromUtf8(answer.left(200));
    }
    return errors.isEmpty() ? QString() : "instrument error: " + errors.join("; ");
}

void com_main_t::download_waveform_data_to_inst(QString resName, QByteArray waveformData)
{
    visa_resource_t* r = find_resource(resName);
    if (r == nullptr) {
        // An unknown resource must not leave its row "downloading" for ever.
        _download_failed(resName, "unknown resource");
        return;
    }
    if (!r->is_open() || r->idn().isEmpty())
        reconnect_resource(r);
    if (!r->is_open() || r->idn().isEmpty()) {
        // Without an identification there is no instrument to confirm the download.
        _download_failed(resName, "not connected: " + r->last_error());
        return;
    }
    const QByteArray message = download_message(waveformData, r->is_socket());
    if (message.isEmpty()) {
        _download_failed(resName, "the waveform is too large to send");
        return;
    }
    const uint32_t timeout = download_timeout_ms(message.size());
    r->set_timeout(timeout);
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
    QString reason;
    if (written != static_cast<uint32_t>(message.size()))
        reason = "write failed: " + r->last_error();
    else
        reason = _confirm(r);
    r->set_timeout(visa_resource_t::DEFAULT_TIMEOUT_MS);
    if (!reason.isEmpty()) {
        _download_failed(resName, reason);
        return;
    }
    emit sig_download_data_to_inst_callback(resName, true);
}
