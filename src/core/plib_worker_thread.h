#pragma once
// Moves a worker object into its own thread, quits the thread with the application and
// waits for it at shutdown. Shared by the processing and communication workers.

class QObject;
class QThread;

class plib_worker_thread_t {
public:
    static void start(QObject* worker, QThread* thread);
    static void stop(QThread* thread);
};
