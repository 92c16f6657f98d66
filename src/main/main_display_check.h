#pragma once
// Tells, before the application object exists, whether a window system can be reached,
// so that a headless start gives one clear line instead of a platform-plugin abort.

#include <string>

class main_display_check_t {
public:
    // True when a display is reachable or a platform that needs none was chosen.
    static bool display_available();
    // Turns a fatal "cannot connect to display" from the platform plugin into that line.
    static void install_fatal_guard();
    static const char* message();
};
