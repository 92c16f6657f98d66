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

namespace {

// The number in the text without prefix and suffix; false when it is no whole number.
bool typed_number(const QSpinBox& box, const QString& text, qlonglong& value)
{
    QString t = text;
    if (t.startsWith(box.prefix()))
        t.remove(0, box.prefix().size());
    if (!box.suffix().isEmpty() && t.endsWith(box.suffix()))
        t.chop(box.suffix().size());
    bool ok = false;
    value = box.locale().toLongLong(t.trimmed(), &ok);
    return ok;
}

}  // namespace

QValidator::State ui_spin_box_t::validate(QString& text, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    qlonglong value = 0;
    return state == QValidator::Invalid && typed_number(*this, text, value) ? QValidator::Intermediate : state;
}

void ui_spin_box_t::fixup(QString& input) const
{
    qlonglong value = 0;
    if (typed_number(*this, input, value))
        input = textFromValue(static_cast<int>(qBound<qlonglong>(minimum(), value, maximum())));
    else
        QSpinBox::fixup(input);
}
