/*
 * Builds a push button from text, optionally with an icon, fixed at 28 pixels high.
 */
#include "ui_push_button.h"

ui_push_button_t::ui_push_button_t(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFixedHeight(28);
}

ui_push_button_t::ui_push_button_t(const QIcon& icon, const QString& text, QWidget* parent)
    : QPushButton(icon, text, parent)
{
    setFixedHeight(28);
}
