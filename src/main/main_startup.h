#pragma once
// Brings the system up in its fixed order, runs the event loop and brings it down.

#include <QString>
#include <functional>

class QMainWindow;

class main_startup_t {
public:
    // Runs the program; before_exec (tests only) sees the shown main window.
    static int run(int& argc, char** argv,
                   const std::function<void(QMainWindow*)>& before_exec = {});

private:
    static void _set_environment();
    static void _apply_look();
    static QString _read_style_sheet();
};
