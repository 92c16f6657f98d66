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
    emit sig_stepped(steps);
}

QValidator::State ui_double_spin_box_t::validate(QString& text, int& pos) const
{
    return ui_typed_number_t::widen(*this, text, QDoubleSpinBox::validate(text, pos));
}

void ui_double_spin_box_t::fixup(QString& input) const
{
    double value = 0;
    if (ui_typed_number_t::read(*this, input, value))
        input = textFromValue(qBound(minimum(), value, maximum()));
    else
        QDoubleSpinBox::fixup(input);
}
