#include "ui_double_spin_box.h"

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
