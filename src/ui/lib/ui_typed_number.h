#pragma once
// What the kit's spin boxes share about typed text: the number in it without prefix and
// suffix, in engineering form ("1.5M", "1.5e6", "250k", "10 m"), so that a value can be typed
// as an RF engineer writes it, or outside the range and then take the nearest limit (the
// toolkit's box drops the keystroke instead), with a word beside the field when it does.

#include <QString>
#include <QValidator>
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

    // Says what became of typed text ("2e9 taken as 250 M (range 250 to 250 M)") through
    // the reporter the window installed (its status bar); nothing without one.
    static void tell(QAbstractSpinBox* box, const QString& text);
    using reporter_t = std::function<void(QAbstractSpinBox* box, const QString& text)>;
    static void set_reporter(reporter_t reporter);
    static QString strip(const QString& text, const QString& prefix, const QString& suffix);
};
