#pragma once
// The instrument communication worker: one object in a thread of its own. It finds
// instruments, adds network instruments by address, connects and identifies them, and
// downloads a waveform as "IQDA " + payload in one write (a definite-length block on a raw
// socket), and takes it as done only when the instrument confirms it. The download dialog
// reaches it only through queued signals.

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QString>
#include <QVector>

class QThread;
class visa_resource_manager_t;
class visa_resource_t;

class com_main_t : public QObject {
    Q_OBJECT
public:
    static com_main_t* instance();
    static QThread* thread_instance();
    static void start_thread();
    // Ends the worker's thread, waiting a few seconds at most: a peer that stalls is cut off.
    static void stop_thread();

    static constexpr uint32_t DEFAULT_BASE_TIMEOUT_MS = 10000;
    // Reads the I/O library and resource settings once, before the first session opens
    // (the worker does at construction; headless callers before their own sessions).
    static void configure_io();
    // The setting "instruments/timeout_ms", or the default.
    static uint32_t configured_base_timeout_ms();
    // The I/O timeout of a download of this many payload bytes: the base timeout (setting
    // "instruments/timeout_ms", 10 s unless set) plus 1 s per MiB, so that an instrument that
    // takes a while to store a waveform, or a large waveform on a slow link, is not cut off.
    uint32_t download_timeout_ms(qint64 payload_bytes) const;
    uint32_t base_timeout_ms() const { return m_baseTimeoutMs; }
    void set_base_timeout_ms(uint32_t ms) { m_baseTimeoutMs = ms; }
    // The resource string for what the user typed: an IP address or "localhost" (VXI-11),
    // "host:port" (a raw socket) or a whole resource string.
    static QString resource_name_for(const QString& address);
    // The download message: "IQDA " + payload, or on a raw socket, where nothing else marks
    // where binary data ends, "IQDA #<n><length>" + payload + line feed. Empty when the
    // payload is too long for a definite-length block.
    static QByteArray download_message(const QByteArray& payload, bool socket);

signals:
    void sig_list_resources(QVector<QString> resNameList);
    void sig_update_resource_info(QString resName, QString idn);
    void sig_download_data_to_inst_callback(QString resName, bool successed);
    // Share of a download written so far, 0 to 100, while a large payload goes out.
    void sig_download_progress(QString resName, int percent);
    // Why connecting or downloading failed, in words; sent before the failure itself.
    void sig_resource_error(QString resName, QString reason);
    // A search has ended: what it found and what it could not do, in words.
    void sig_discovery_finished(QString summary);

public slots:
    void add_tcpip_inst_res(QString ip);
    // Adds a resource by its full resource string (scripts name instruments that way).
    void add_resource(QString resName);
    void connect_resource(QString resName);
    // Closes its session and leaves it out of the list (a scanned one until it is added
    // again by hand).
    void remove_resource(QString resName);
    void update_resource_list();
    void download_waveform_data_to_inst(QString resName, QByteArray waveformData);
    // Searches the network on request (VXI-11 portmapper broadcast); what answers is kept
    // beside the configured resources and published.
    void discover_resources();

private slots:
    // Closes every session (when the worker's thread ends, in that thread).
    void _close_all();

private:
    com_main_t();
    visa_resource_t* find_resource(const QString& name) const;
    void reconnect_resource(visa_resource_t* resource);
    void publish_resources();
    void _download_failed(const QString& resName, const QString& reason);

    visa_resource_manager_t* m_resourceManager;
    QMap<QString, visa_resource_t*> m_scannedResources;
    QMap<QString, visa_resource_t*> m_manualResources;
    QSet<QString> m_removed;
    uint32_t m_baseTimeoutMs = DEFAULT_BASE_TIMEOUT_MS;
};
