#pragma once
// What the kit's spin boxes share about typed text: the number in it without prefix and
// suffix, so that a value outside the range can be typed whole and then take the nearest
// limit (the toolkit's box drops the keystroke instead).

#include <QLocale>
#include <QString>
#include <QValidator>
#include <cmath>

class ui_typed_number_t {
public:
    // The typed number; false when the text holds none.
    template <typename Box>
    static bool read(const Box& box, const QString& text, double& value)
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

    // The toolkit's verdict, except that a number out of range may stand while typing.
    template <typename Box>
    static QValidator::State widen(const Box& box, const QString& text, QValidator::State state)
    {
        double value = 0;
        return state == QValidator::Invalid && read(box, text, value) ? QValidator::Intermediate : state;
    }
};
