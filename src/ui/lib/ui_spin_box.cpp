#include "ui_spin_box.h"

#include <cmath>

#include "ui_typed_number.h"

ui_spin_box_t::ui_spin_box_t(QWidget* parent) : QSpinBox(parent)
{
    setFixedHeight(28);
}

void ui_spin_box_t::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    emit sig_stepped(steps);
}

QValidator::State ui_spin_box_t::validate(QString& text, int& pos) const
{
    return ui_typed_number_t::widen(*this, text, QSpinBox::validate(text, pos));
}

void ui_spin_box_t::fixup(QString& input) const
{
    double value = 0;
    const QString typed = ui_typed_number_t::strip(input, prefix(), suffix());
    if (ui_typed_number_t::read(*this, input, value)) {
        const int taken = static_cast<int>(std::lround(qBound<double>(minimum(), value, maximum())));
        input = textFromValue(taken);
        m_note = taken == value ? QString()
                                : QString("%1 taken as %2 (range %3 to %4)")
                                      .arg(typed, textFromValue(taken), textFromValue(minimum()), textFromValue(maximum()));
    } else {
        m_note = QString("'%1' is not a number; the value stays %2").arg(typed, textFromValue(this->value()));
        input = textFromValue(this->value());
    }
    if (!m_note.isEmpty())
        ui_typed_number_t::tell(const_cast<ui_spin_box_t*>(this), m_note);
}

int ui_spin_box_t::valueFromText(const QString& text) const
{
    double value = 0;
    if (ui_typed_number_t::read(*this, text, value))
        return static_cast<int>(std::lround(qBound<double>(minimum(), value, maximum())));
    return QSpinBox::valueFromText(text);
}
