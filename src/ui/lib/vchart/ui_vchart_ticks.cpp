#include "ui_vchart_ticks.h"

#include <algorithm>
#include <cmath>

#include "ui_value_format.h"

namespace {

constexpr int NO_PREFIX = 8;  // eng_prefix_index of a value between 1 and 1000

// The smallest 1, 2 or 5 times a power of ten at least `raw`.
double round_step(double raw)
{
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= raw * (1 - 1e-12))
            return m * decade;
    return 10.0 * decade;
}

// The round step below `step` (5 -> 2 -> 1 -> 0.5 ...).
double finer(double step)
{
    const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / decade;
    return m > 4.5 ? 2.0 * decade : m > 1.5 ? decade : 0.5 * decade;
}

double count_of(double a, double b, double step)
{
    return std::floor(b / step + 1e-9) - std::ceil(a / step - 1e-9) + 1;
}

}  // namespace

ui_vchart_ticks_t ui_vchart_ticks_t::choose(double lo, double hi, int most)
{
    ui_vchart_ticks_t t;
    if (!std::isfinite(lo) || !std::isfinite(hi) || most < 1)
        return t;
    const double a = std::min(lo, hi), b = std::max(lo, hi);
    const double span = b - a;
    if (!(span > 0.0)) {
        t.m_values.append(a);
        return t;
    }
    // The finest round step whose ticks inside the range are no more than asked: ticks need
    // not sit on the range's ends, so a step below span / (most - 1) may still fit.
    double step = round_step(span / std::max(1, most - 1));
    while (count_of(a, b, step) > most && std::isfinite(step))
        step = round_step(step * 1.000001);
    while (count_of(a, b, finer(step)) <= most)
        step = finer(step);
    // A round step can leave a single tick (5 gives one, 2 gives four more than asked):
    // two ticks or more say what the axis spans, and labels that crowd are left out anyway.
    while (most >= 2 && count_of(a, b, step) < 2)
        step = finer(step);
    t.m_step = step;
    const double first = std::ceil(a / step - 1e-9), last = std::floor(b / step + 1e-9);
    for (double k = first; k <= last; ++k)
        t.m_values.append(k == 0.0 ? 0.0 : k * step);  // k * step, never summed: no drift
    return t;
}

int ui_vchart_ticks_t::decimals(double scale) const
{
    const double scaled = m_step * scale;
    if (!(scaled > 0.0))
        return 0;
    return std::max(0, static_cast<int>(std::ceil(-std::log10(scaled) - 1e-9)));
}

QStringList ui_vchart_ticks_t::labels(bool plain) const
{
    double largest = 0.0;
    for (double v : m_values)
        largest = std::max(largest, std::fabs(v));
    const int prefix = plain || largest == 0.0 ? NO_PREFIX : eng_prefix_index(largest);
    const double scale = eng_prefix_scale(prefix);
    const QString symbol = eng_prefix_symbol(prefix);
    const int places = decimals(scale);
    QStringList out;
    for (double v : m_values) {
        if (std::fabs(v) < m_step * 1e-9 || v == 0.0) {
            out.append("0");
            continue;
        }
        out.append(QString::number(v * scale, 'f', places) + (symbol.isEmpty() ? QString() : ' ' + symbol));
    }
    return out;
}
