#include "com_main.h"

#include <QCoreApplication>
#include <QThread>

com_main_t* com_main_t::instance()
{
    static com_main_t* worker = new com_main_t();  // lives until process exit
    return worker;
}

QThread* com_main_t::thread_instance()
{
    static QThread* thread = new QThread();
    return thread;
}

void com_main_t::start_thread()
{
    QThread* thread = thread_instance();
    if (thread->isRunning())
        return;
    if (instance()->thread() != thread)
        instance()->moveToThread(thread);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, thread, &QThread::quit);
    thread->start(QThread::InheritPriority);
}

void com_main_t::stop_thread()
{
    QThread* thread = thread_instance();
    thread->quit();
    thread->wait();
}
