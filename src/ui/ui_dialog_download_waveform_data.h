#pragma once
// Control > Download: the instruments the worker knows, adding one by address, connecting
// by double click, ticking the ones to receive the waveform, the waveform's source (the
// current design or a file) and the download with its result per instrument.

#include <QByteArray>

#include "ui_dialog_base.h"

class QLabel;
class ui_dev_list_widget_t;
class ui_devices_model_t;
class ui_push_button_t;
class ui_radio_button_t;

class ui_dialog_download_waveform_data_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    explicit ui_dialog_download_waveform_data_t(QWidget* parent = nullptr);

    ui_dev_list_widget_t* device_list() const { return m_list; }
    ui_push_button_t* add_button() const { return m_add; }
    // Searches the network, on request only.
    ui_push_button_t* search_button() const { return m_search; }
    ui_radio_button_t* current_setting_button() const { return m_current; }
    ui_radio_button_t* from_file_button() const { return m_fromFile; }
    ui_push_button_t* download_button() const { return m_download; }
    // Beside Download: where it goes, or why it cannot go yet.
    QLabel* summary_label() const { return m_summary; }

    // The bytes a download sends for a chosen file: a ".txt" file gets the design's header
    // in front. False (with the reason) when the file cannot be read.
    static bool file_payload(const QString& path, QByteArray& payload, QString& reason);

signals:
    void sig_update_dev_info();
    void sig_add_new_tcpip_resource(QString ip);
    void sig_discover_resources();
    void sig_download_waveform_to_inst(QString resName, QByteArray data);

public slots:
    void update_download_enabled();
    void on_dev_list_changed();

private:
    void _add_address();
    void _download();

    ui_devices_model_t* m_devices;
    ui_dev_list_widget_t* m_list;
    ui_push_button_t* m_add;
    ui_radio_button_t* m_current;
    ui_push_button_t* m_search = nullptr;
    ui_radio_button_t* m_fromFile;
    ui_push_button_t* m_download;
    QLabel* m_summary;
};
