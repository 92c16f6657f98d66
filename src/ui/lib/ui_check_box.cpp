/*
 * Builds a check box, with or without text, fixed at 28 pixels high.
 */
#include "ui_check_box.h"

ui_check_box_t::ui_check_box_t(QWidget* parent) : QCheckBox(parent)
{
    setFixedHeight(28);
}

ui_check_box_t::ui_check_box_t(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setFixedHeight(28);
}
