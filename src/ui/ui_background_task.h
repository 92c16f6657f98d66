#pragma once
// Runs a piece of work (reading or writing a large file) on another thread while the window
// keeps painting, and returns when it is done. Input waits until then, so nothing the user
// does can change what the work is using; the caller shows the busy state.

#include <functional>

class ui_background_task_t {
public:
    static void run(const std::function<void()>& work);
};
