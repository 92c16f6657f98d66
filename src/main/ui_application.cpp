/*
 * Hands construction and event delivery to QApplication with nothing added.
 */
#include "ui_application.h"

ui_application_t::ui_application_t(int& argc, char** argv) : QApplication(argc, argv) {}

bool ui_application_t::notify(QObject* receiver, QEvent* event)
{
    return QApplication::notify(receiver, event);
}
