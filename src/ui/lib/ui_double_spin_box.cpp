#include "ui_double_spin_box.h"

#include <cmath>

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

namespace {

// The number in the text without prefix and suffix; false when it is no number.
bool typed_number(const QDoubleSpinBox& box, const QString& text, double& value)
{
    QString t = text;
    if (t.startsWith(box.prefix()))
        t.remove(0, box.prefix().size());
    if (!box.suffix().isEmpty() && t.endsWith(box.suffix()))
        t.chop(box.suffix().size());
    bool ok = false;
    value = box.locale().toDouble(t.trimmed(), &ok);
    return ok && std::isfinite(value);
}

}  // namespace

QValidator::State ui_double_spin_box_t::validate(QString& text, int& pos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(text, pos);
    double value = 0;
    return state == QValidator::Invalid && typed_number(*this, text, value) ? QValidator::Intermediate : state;
}

void ui_double_spin_box_t::fixup(QString& input) const
{
    double value = 0;
    if (typed_number(*this, input, value))
        input = textFromValue(qBound(minimum(), value, maximum()));
    else
        QDoubleSpinBox::fixup(input);
}
