#pragma once
// The instrument communication worker: a singleton in its own thread. The instrument
// protocol is added with the instrument link; for now it only owns its thread.

#include <QObject>

class QThread;

class com_main_t : public QObject {
    Q_OBJECT
public:
    static com_main_t* instance();
    static QThread* thread_instance();
    static void start_thread();
    static void stop_thread();

private:
    com_main_t() = default;
};
