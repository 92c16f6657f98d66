#include "ui_background_task.h"

#include <QEventLoop>
#include <QMetaObject>
#include <thread>

void ui_background_task_t::run(const std::function<void()>& work)
{
    QEventLoop loop;
    // A quit posted before the loop starts still ends it: it waits in the queue.
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}
