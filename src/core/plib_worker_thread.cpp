/*
 * Starts and ends a worker's thread; starting one already running changes nothing.
 */
#include "plib_worker_thread.h"

#include <QCoreApplication>
#include <QThread>

void plib_worker_thread_t::start(QObject* worker, QThread* thread)
{
    if (thread->isRunning())
        return;
    if (worker->thread() != thread)
        worker->moveToThread(thread);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, thread, &QThread::quit, Qt::UniqueConnection);
    thread->start(QThread::InheritPriority);
}

void plib_worker_thread_t::stop(QThread* thread)
{
    // quit() only ends the event loop, so wait() lasts until the current slot returns.
    thread->quit();
    thread->wait();
}
