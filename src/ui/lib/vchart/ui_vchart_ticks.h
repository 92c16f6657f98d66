#pragma once
// Round ticks for a linear axis: one step of 1, 2 or 5 times a power of ten, the smallest that
// puts at most the axis's tick count inside the range, every tick a whole multiple of the
// step (so zero is a tick whenever the range holds it). Labels share one engineering prefix
// and one number of decimals, and zero reads "0".

#include <QStringList>
#include <QVector>

class ui_vchart_ticks_t {
public:
    // The ticks inside [lo, hi] (either order), at most `most` (but two at least when most is
    // two or more); none for a non-finite range or most < 1.
    static ui_vchart_ticks_t choose(double lo, double hi, int most);

    const QVector<double>& values() const { return m_values; }
    double step() const { return m_step; }
    // "-800 k", ..., "0", ..., "800 k": the prefix of the largest tick for all; plain: no
    // prefix ("-12", "0", "12.5").
    QStringList labels(bool plain) const;
    // Decimals every label gets at the given scale (what the step needs).
    int decimals(double scale) const;

private:
    QVector<double> m_values;
    double m_step = 0.0;
};
