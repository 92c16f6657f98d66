#include "ui_spin_box.h"

ui_spin_box_t::ui_spin_box_t(QWidget* parent) : QSpinBox(parent)
{
    setFixedHeight(28);
}

void ui_spin_box_t::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    emit sig_stepped(steps);
}
