/*
 * Installs itself as an event filter that restarts the clock on each MetaCall event, then passes
 * every event on.
 */
#include "bench_arrival_clock.h"

#include <QEvent>

bench_arrival_clock_t::bench_arrival_clock_t(QObject* watched)
{
    m_clock.start();
    watched->installEventFilter(this);
}

bool bench_arrival_clock_t::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MetaCall)
        m_clock.restart();
    return QObject::eventFilter(watched, event);
}
