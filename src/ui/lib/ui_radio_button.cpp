/*
 * Builds a radio button with text, fixed at 28 pixels high.
 */
#include "ui_radio_button.h"

ui_radio_button_t::ui_radio_button_t(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    setFixedHeight(28);
}
