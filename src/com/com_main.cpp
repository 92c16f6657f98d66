#include "com_main.h"

#include <QCoreApplication>
#include <QThread>

#include "plib_worker_thread.h"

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
    plib_worker_thread_t::start(instance(), thread_instance());
}

void com_main_t::stop_thread()
{
    plib_worker_thread_t::stop(thread_instance());
}
