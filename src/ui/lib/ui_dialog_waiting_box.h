#pragma once
// Covers a running waveform update: appears only when the update takes longer than the
// delay, then stays at least the minimum time; while it exists it swallows all mouse, key
// and wheel input of the application, so no setting changes mid-update.

#include <QDateTime>

#include "ui_dialog_base.h"

class QTimer;

class ui_dialog_waiting_box_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    ui_dialog_waiting_box_t(const QString& text, QWidget* parent = nullptr);

    static ui_dialog_waiting_box_t* create(const QString& text, QWidget* parent, int delay_ms, int minimum_ms);
    void start(int delay_ms, int minimum_ms);
    bool was_shown() const { return !m_shownAt.isNull(); }

public slots:
    void request_close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _show_now();

    QTimer* m_showTimer;
    QTimer* m_closeTimer;
    int m_minimumMs = 0;
    QDateTime m_shownAt;
};
