#pragma once
// The instruments the download dialog shows, kept for the whole run (ticks, identities and
// download states survive closing the dialog). Follows the communication worker's reports.

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

enum dev_download_status_t { DOWNLOAD_NONE = 0, DOWNLOADING = 1, DOWNLOAD_OK = 2, DOWNLOAD_FAILED = 3 };

struct ui_device_model_t {
    QString resName;
    QString idn;  // empty: not connected
    bool selected = false;
    int downloadStatus = DOWNLOAD_NONE;
    int progress = -1;  // share of a running download written, or -1 when unknown
    QString error;      // why the last connection or download failed, in words
};
Q_DECLARE_METATYPE(ui_device_model_t)

class ui_devices_model_t : public QObject {
    Q_OBJECT
public:
    static ui_devices_model_t* instance();

    const QMap<QString, ui_device_model_t>& devices() const { return m_devices; }
    // The resources in the order they first appeared: rows keep their places.
    const QVector<QString>& order() const { return m_order; }
    // A name of the user's for a resource ("Bench SG 2"), kept in the user's settings;
    // empty clears it.
    QString alias(const QString& resName) const;
    void set_alias(const QString& resName, const QString& alias);
    // Takes the resource off the list (the worker closes its session).
    void remove(const QString& resName);
    void set_downloading(const QString& resName);
    void set_selected(const QString& resName, bool selected);
    // The row's status text for a record.
    static QString status_text(const ui_device_model_t& device);

public slots:
    void on_list_resources(QVector<QString> resNameList);
    void on_resource_info(QString resName, QString idn);
    void on_download_result(QString resName, bool successed);
    void on_download_progress(QString resName, int percent);
    void on_resource_error(QString resName, QString reason);

signals:
    void sig_update_ui();
    void sig_update_dev_info(ui_device_model_t devInfo);
    void sig_update_download_status();
    void sig_remove_resource(QString resName);

private:
    ui_devices_model_t();

    QMap<QString, ui_device_model_t> m_devices;
    QVector<QString> m_order;
};
