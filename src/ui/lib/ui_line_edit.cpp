/*
 * Builds a text field, empty or prefilled, fixed at 28 pixels high.
 */
#include "ui_line_edit.h"

ui_line_edit_t::ui_line_edit_t(QWidget* parent) : QLineEdit(parent)
{
    setFixedHeight(28);
}

ui_line_edit_t::ui_line_edit_t(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setFixedHeight(28);
}
