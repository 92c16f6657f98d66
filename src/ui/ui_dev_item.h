#pragma once
// One instrument row of the download dialog: name (and the user's name for it), download
// state, identification (or how to connect), the tick that selects it for download, a
// progress bar while a download runs and a failure's whole reason below. A double click
// connects it; its context menu renames or removes it.

#include <QFrame>

#include "ui_devices_model.h"

class QLabel;
class QMenu;
class QProgressBar;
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
    QLabel* details_label() const { return m_details; }
    QProgressBar* progress_bar() const { return m_progress; }
    QMenu* menu() const { return m_menu; }

    void show_device(const ui_device_model_t& device);
    static QString idn_text(const QString& idn);
    static QString connecting_text();
    // A failure's reason, as it leads the identification line.
    static QString error_text(const QString& error);

signals:
    void sig_connect_resource(QString resName);
    void sig_height_changed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ui_devices_model_t* m_devices;
    ui_label_t* m_name;
    ui_label_t* m_status;
    ui_label_t* m_idn;
    ui_check_box_t* m_tick;
    QLabel* m_details;
    QProgressBar* m_progress;
    QMenu* m_menu;
    QString m_resName;
    void _build_menu();
    void _fit_height();
};
