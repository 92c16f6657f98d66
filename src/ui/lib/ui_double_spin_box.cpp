/*
 * Passes typed text through ui_typed_number_t when validating, fixing up and converting it, and
 * reports steps by signal.
 */
#include "ui_double_spin_box.h"

#include "ui_typed_number.h"

ui_double_spin_box_t::ui_double_spin_box_t(QWidget* parent) : QDoubleSpinBox(parent)
{
    setFixedHeight(28);
    setDecimals(6);
}

void ui_double_spin_box_t::stepBy(int steps)
{
    QDoubleSpinBox::stepBy(steps);
    // Emitted after the value has changed, and also when the range limit left it unchanged.
    emit sig_stepped(steps);
}

QValidator::State ui_double_spin_box_t::validate(QString& text, int& pos) const
{
    return ui_typed_number_t::widen(*this, text, QDoubleSpinBox::validate(text, pos));
}

void ui_double_spin_box_t::fixup(QString& input) const
{
    auto* self = const_cast<ui_double_spin_box_t*>(this);  // the word is said from a const call
    m_note = ui_typed_number_t::settle(
        *self, input, [](double v) { return v; }, [this](double v) { return textFromValue(v); });
}

double ui_double_spin_box_t::valueFromText(const QString& text) const
{
    double value = 0;
    // A number that was read is clamped: 12 in a range of 0 to 10 gives 10. Otherwise Qt's own
    // conversion decides.
    if (ui_typed_number_t::read(*this, text, value))
        return qBound(minimum(), value, maximum());
    return QDoubleSpinBox::valueFromText(text);
}
