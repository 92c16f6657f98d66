#pragma once
// Covers a running waveform update: appears only when the update takes longer than the
// delay, then stays at least the minimum time; while it exists it swallows all mouse, key
// and wheel input of the application, so no setting changes mid-update.

#include <QElapsedTimer>
#include <functional>

#include "ui_dialog_base.h"

class QTimer;

class ui_dialog_waiting_box_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    ui_dialog_waiting_box_t(const QString& text, QWidget* parent = nullptr);

    static ui_dialog_waiting_box_t* create(const QString& text, QWidget* parent, int delay_ms, int minimum_ms);
    void start(int delay_ms, int minimum_ms);
    bool was_shown() const { return m_shownAtMs >= 0; }

    // The timing rule: how long the box must still stay after a close request, given
    // whether it has appeared and for how long. 0 means close now.
    static qint64 remaining_ms(bool shown, qint64 shown_for_ms, int minimum_ms);
    // Milliseconds on a monotonic clock; tests replace it to step time by hand.
    void set_clock(std::function<qint64()> clock) { m_clock = std::move(clock); }

public slots:
    void request_close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _show_now();

    QTimer* m_showTimer;
    QTimer* m_closeTimer;
    int m_minimumMs = 0;
    qint64 m_shownAtMs = -1;
    std::function<qint64()> m_clock;
};
