#pragma once
// The view model's host in the window: the waiting box and wait cursor for busy states,
// the standard file dialogs and message boxes, all owned by the main window.

#include <QPointer>
#include <QVector>

#include "vm_host.h"

class QWidget;
class ui_dialog_waiting_box_t;

class ui_main_host_t : public vm_host_t {
public:
    explicit ui_main_host_t(QWidget* window);

    void busy_on(const QString& text) override;
    void busy_off() override;
    QString ask_open_path(const QString& caption, const QString& start_dir, const QString& filter) override;
    QString ask_save_path(const QString& caption, const QString& start_dir, const QString& filter) override;
    void show_message(message_t kind, const QString& text) override;
    unsaved_t ask_unsaved(const QString& text) override;
    // A path typed without an ending gets the chosen filter's ("Waveform Files (*.ARB)").
    static QString with_filter_suffix(const QString& path, const QString& selected_filter);

private:
    QWidget* m_window;
    // One entry per busy_on, closed in reverse order; null for a wait cursor.
    QVector<QPointer<ui_dialog_waiting_box_t>> m_busy;
    QVector<bool> m_isCursor;
};
