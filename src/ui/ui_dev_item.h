#pragma once
// One instrument row of the download dialog: name, download state, identification (or how
// to connect) and the tick that selects it for download. A double click connects it.

#include <QFrame>

#include "ui_devices_model.h"

class ui_check_box_t;
class ui_label_t;

class ui_dev_item_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_dev_item_t(ui_devices_model_t* devices, QWidget* parent = nullptr);

    QString resource_name() const;
    ui_label_t* name_label() const { return m_name; }
    ui_label_t* status_label() const { return m_status; }
    ui_label_t* idn_label() const { return m_idn; }
    ui_check_box_t* tick_box() const { return m_tick; }

    void show_device(const ui_device_model_t& device);
    static QString idn_text(const QString& idn);
    static QString connecting_text();
    // A failure's reason, as it leads the identification line.
    static QString error_text(const QString& error);

signals:
    void sig_connect_resource(QString resName);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ui_devices_model_t* m_devices;
    ui_label_t* m_name;
    ui_label_t* m_status;
    ui_label_t* m_idn;
    ui_check_box_t* m_tick;
};
