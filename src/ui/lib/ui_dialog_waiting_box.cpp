/*
 * Shows a spinner and text after a delay and holds them for a minimum time. start() arms the show
 * timer, _show_now() records the moment of appearance, and request_close() closes at once or arms
 * the close timer for the rest. Both timers need a running event loop.
 */
#include "ui_dialog_waiting_box.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <memory>
#include <QVBoxLayout>

#include "ui_waiting_animation.h"

ui_dialog_waiting_box_t::ui_dialog_waiting_box_t(const QString& text, QWidget* parent)
    : ui_dialog_base_t(QString(), parent), m_showTimer(new QTimer(this)), m_closeTimer(new QTimer(this))
{
    // Drops the base's close button. Without a window type in the flags, a box with a parent is
    // embedded in it as a child widget.
    setWindowFlags(Qt::WindowTitleHint);
    auto* spinner = new ui_waiting_animation_t(this);
    spinner->setFixedSize(36, 36);
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout;
    row->addWidget(spinner);
    row->addWidget(label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    layout->addLayout(row);
    m_showTimer->setSingleShot(true);
    m_closeTimer->setSingleShot(true);
    // Input is blocked from construction on, so also during the delay before the box appears.
    qApp->installEventFilter(this);
    connect(m_showTimer, &QTimer::timeout, this, &ui_dialog_waiting_box_t::_show_now);
    connect(m_closeTimer, &QTimer::timeout, this, &QWidget::close);
    // Monotonic: a wall-clock change must not stretch or cut the minimum time.
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    m_clock = [since] { return since->elapsed(); };
}

qint64 ui_dialog_waiting_box_t::remaining_ms(bool shown, qint64 shown_for_ms, int minimum_ms)
{
    if (!shown)
        return 0;
    // With a minimum of 500, a box shown for 200 ms stays 300 more; after 700 ms the result is 0,
    // not -200.
    return std::max<qint64>(minimum_ms - shown_for_ms, 0);
}

ui_dialog_waiting_box_t* ui_dialog_waiting_box_t::create(const QString& text, QWidget* parent, int delay_ms,
                                                         int minimum_ms)
{
    auto* box = new ui_dialog_waiting_box_t(text, parent);
    // close() deletes the box, so a pointer from create() must not be used afterwards.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(true);
    box->start(delay_ms, minimum_ms);
    return box;
}

void ui_dialog_waiting_box_t::start(int delay_ms, int minimum_ms)
{
    // -1 marks "not shown yet"; a replaced clock must therefore never return negative values.
    m_shownAtMs = -1;
    m_minimumMs = minimum_ms;
    m_showTimer->start(delay_ms);
}

void ui_dialog_waiting_box_t::_show_now()
{
    m_shownAtMs = m_clock();
    show();
    adjustSize();
    // Position is relative to the parent: a 200-wide box in an 800-wide parent gets x = 300.
    if (QWidget* p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
}

void ui_dialog_waiting_box_t::request_close()
{
    // Stopped first, so that a box still waiting out its delay never appears.
    m_showTimer->stop();
    const qint64 rest = remaining_ms(was_shown(), was_shown() ? m_clock() - m_shownAtMs : 0, m_minimumMs);
    if (rest == 0) {
        close();
        return;
    }
    // A repeated request restarts the timer with the shorter rest, so the end time stays the same.
    m_closeTimer->start(static_cast<int>(rest));
}

bool ui_dialog_waiting_box_t::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}
