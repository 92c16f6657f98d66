/*
 * Extends the integer box with engineering input: validate lets such text stand, fixup rewrites it
 * as the box would show it, and valueFromText turns it into an int.
 */
#include "ui_spin_box.h"

#include <cmath>

#include "ui_typed_number.h"

ui_spin_box_t::ui_spin_box_t(QWidget* parent) : QSpinBox(parent)
{
    setFixedHeight(28);
}

void ui_spin_box_t::stepBy(int steps)
{
    // The base steps first, so a slot on sig_stepped reads the new value.
    QSpinBox::stepBy(steps);
    emit sig_stepped(steps);
}

QValidator::State ui_spin_box_t::validate(QString& text, int& pos) const
{
    return ui_typed_number_t::widen(*this, text, QSpinBox::validate(text, pos));
}

void ui_spin_box_t::fixup(QString& input) const
{
    auto* self = const_cast<ui_spin_box_t*>(this);  // the word is said from a const call
    m_note = ui_typed_number_t::settle(
        *self, input, [](double v) { return static_cast<int>(std::lround(v)); },
        [this](double v) { return textFromValue(static_cast<int>(std::lround(v))); });
}

int ui_spin_box_t::valueFromText(const QString& text) const
{
    double value = 0;
    // Clamping comes before rounding: 1e12 becomes the maximum instead of overflowing int.
    if (ui_typed_number_t::read(*this, text, value))
        return static_cast<int>(std::lround(qBound<double>(minimum(), value, maximum())));
    return QSpinBox::valueFromText(text);
}
