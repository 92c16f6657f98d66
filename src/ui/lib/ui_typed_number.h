#pragma once
// What the kit's spin boxes share about typed text: the number in it without prefix and
// suffix, in engineering form ("1.5M", "1.5e6", "250k", "10 m"), so that a value can be typed
// as an RF engineer writes it, or outside the range and then take the nearest limit (the
// toolkit's box drops the keystroke instead), with a word beside the field when it does.

#include <QString>
#include <QValidator>
#include <algorithm>
#include <functional>

class QAbstractSpinBox;

class ui_typed_number_t {
public:
    // A number with an optional exponent and an optional SI prefix (p n u µ m k M G T);
    // false for anything else ("1.5MM", "--3", "e6", "").
    static bool parse(const QString& text, double& value);
    // True while the text may still become such a number as more is typed ("1.5e", "-").
    static bool partial(const QString& text);

    // The typed number without the box's prefix and suffix; false when the text holds none.
    template <typename Box>
    static bool read(const Box& box, const QString& text, double& value)
    {
        return parse(strip(text, box.prefix(), box.suffix()), value);
    }

    // The toolkit's verdict, except that engineering forms and numbers out of range may
    // stand while typing (they are settled on Return or focus-out).
    template <typename Box>
    static QValidator::State widen(const Box& box, const QString& text, QValidator::State state)
    {
        if (state != QValidator::Invalid)
            return state;
        return partial(strip(text, box.prefix(), box.suffix())) ? QValidator::Intermediate : state;
    }

    // What a box's fixup does with typed text: the number clamped into the range, or the old
    // value back when the text holds none; returns the word to say when it was not taken as
    // typed (and says it), empty otherwise. `round` makes the box's type of a number, `text`
    // writes one as the box shows it.
    template <typename Box, typename Round, typename Text>
    static QString settle(Box& box, QString& input, Round round, Text text)
    {
        const QString typed = strip(input, box.prefix(), box.suffix());
        double value = 0;
        QString note;
        if (read(box, input, value)) {
            const auto taken = round(std::min<double>(box.maximum(), std::max<double>(box.minimum(), value)));
            input = text(taken);
            if (taken != value)
                note = QString("%1 taken as %2 (range %3 to %4)")
                           .arg(typed, text(taken), text(box.minimum()), text(box.maximum()));
        } else {
            note = QString("'%1' is not a number; the value stays %2").arg(typed, text(box.value()));
            input = text(box.value());
        }
        if (!note.isEmpty())
            tell(&box, note);
        return note;
    }

    // Says what became of typed text ("2e9 taken as 250 M (range 250 to 250 M)") through
    // the reporter the window installed (its status bar); nothing without one.
    static void tell(QAbstractSpinBox* box, const QString& text);
    using reporter_t = std::function<void(QAbstractSpinBox* box, const QString& text)>;
    static void set_reporter(reporter_t reporter);
    static QString strip(const QString& text, const QString& prefix, const QString& suffix);
};
