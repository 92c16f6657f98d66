/*
 * Catches a missing display in two stages that share one message text. The first looks only at
 * environment variables; the second, a Qt message handler, catches a display that is named there
 * but turns out unreachable when the platform plugin starts.
 */
#include "main_display_check.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

QtMessageHandler g_previous_handler = nullptr;

bool env_set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool is_display_failure(const QString& text)
{
    // The failure is known only by Qt's wording, so these texts must match what Qt prints.
    return text.contains("could not connect to display") ||
           text.contains("Could not load the Qt platform plugin") ||
           text.contains("no Qt platform plugin could be initialized");
}

void guard_handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg && is_display_failure(text)) {
        std::fprintf(stderr, "%s\n", main_display_check_t::message());
        // _exit flushes no stdio buffers and runs no exit handlers, and it forestalls the abort Qt
        // makes after a fatal message.
        std::fflush(stderr);
        _exit(1);
    }
    if (g_previous_handler)
        g_previous_handler(type, context, text);
}

}  // namespace

const char* main_display_check_t::message()
{
    return "tarvex: no display available (DISPLAY and WAYLAND_DISPLAY are not set or not "
           "reachable); run it under Xvfb, e.g. 'xvfb-run -a tarvex', or set "
           "QT_QPA_PLATFORM=offscreen";
}

bool main_display_check_t::display_available()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Prefixes are compared, so "wayland-egl" counts as wayland and still needs a display
    // variable.
    if (platform != nullptr && *platform != '\0' && std::strncmp(platform, "xcb", 3) != 0 &&
        std::strncmp(platform, "wayland", 7) != 0)
        return true;  // offscreen, minimal, vnc...: no display needed
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

void main_display_check_t::install_fatal_guard()
{
    g_previous_handler = qInstallMessageHandler(guard_handler);
}
