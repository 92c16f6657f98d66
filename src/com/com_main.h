#pragma once
// The instrument communication worker: one object in a thread of its own. It finds
// instruments, adds network instruments by address, connects and identifies them, and
// downloads a waveform as "IQDA " + payload in one write. The download dialog reaches it
// only through queued signals.

#include <QByteArray>
#include <QMap>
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
    static void stop_thread();

    // The I/O timeout of a download of this many payload bytes: the usual 2 s plus 1 s per
    // MiB, so that a large waveform on a slow link is not cut off.
    static uint32_t download_timeout_ms(qint64 payload_bytes);
    // The resource string for an address typed by the user.
    static QString resource_name_for(const QString& address);

signals:
    void sig_list_resources(QVector<QString> resNameList);
    void sig_update_resource_info(QString resName, QString idn);
    void sig_download_data_to_inst_callback(QString resName, bool successed);
    // Share of a download written so far, 0 to 100, while a large payload goes out.
    void sig_download_progress(QString resName, int percent);

public slots:
    void add_tcpip_inst_res(QString ip);
    // Adds a resource by its full resource string (scripts name instruments that way).
    void add_resource(QString resName);
    void connect_resource(QString resName);
    void update_resource_list();
    void download_waveform_data_to_inst(QString resName, QByteArray waveformData);

private slots:
    // Closes every session (when the worker's thread ends, in that thread).
    void _close_all();

private:
    com_main_t();
    visa_resource_t* find_resource(const QString& name) const;
    void reconnect_resource(visa_resource_t* resource);
    void publish_resources();

    visa_resource_manager_t* m_resourceManager;
    QMap<QString, visa_resource_t*> m_scannedResources;
    QMap<QString, visa_resource_t*> m_manualResources;
};
