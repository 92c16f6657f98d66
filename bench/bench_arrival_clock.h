#pragma once
// Restarts a clock each time a queued call reaches the watched object: read after the last
// one, it tells how long ago that call began (a hook that copies nothing: a queued slot of
// its own would receive a copy of every array the signal carries).

#include <QElapsedTimer>
#include <QObject>

class bench_arrival_clock_t : public QObject {
public:
    explicit bench_arrival_clock_t(QObject* watched);
    double ms_since_last() const { return m_clock.nsecsElapsed() / 1e6; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer m_clock;
};
