/*
 * Writes numbers as text with a fixed count of decimals, with significant digits, or scaled to an
 * SI prefix. The prefixed forms look up the magnitude in one table through position, scale the
 * value and then hand it to one of the two plain formatters. format_quantity builds on that,
 * trimming zeros and adding the unit.
 */
#include "ui_value_format.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

constexpr int NO_PREFIX = 8;

// The three arrays are read with the same index from position. For 1500 seven thresholds are
// reached, so entry 7 gives scale 1e-3 and prefix 9, "k". Entry 0, for values under 1e-15, repeats
// the femto row.
struct prefix_table_t {
    std::array<double, 11> threshold{1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12, 1e15};
    std::array<double, 11> scale{1e15, 1e15, 1e12, 1e9, 1e6, 1e3, 1, 1e-3, 1e-6, 1e-9, 1e-12};
    std::array<int, 11> prefix{3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

const prefix_table_t& tables()
{
    static const prefix_table_t t;
    return t;
}

// a lies in [T[i-1], T[i]); a hair below a threshold counts as reaching it.
int position(double x)
{
    const auto& t = tables().threshold;
    const double a = std::fabs(x);
    int i = 0;
    for (double th : t)
        if (a - th > std::fabs(th) * 1e-13)
            ++i;
    // The loop leaves out a threshold that is equal within the tolerance, and this adds it once:
    // exactly 1000 leaves the loop with 6 and ends at 7.
    if (i < 10 && std::fabs(t[i] - a) < std::fabs(t[i]) * 1e-13)
        ++i;
    return i;
}

}  // namespace

QString format_fixed(double x, unsigned decimals)
{
    const double p = std::pow(10.0, decimals);
    return QString::number(std::round(x * p) / p, 'f', static_cast<int>(decimals));
}

QString format_significant(double x, unsigned digits)
{
    const unsigned n = digits < 1 ? 1 : digits;
    const double p = std::pow(10.0, n - 1);
    // The size is judged after rounding: 9.999999 at six digits is already 10 here, so it gets
    // four decimals, "10.0000", not five.
    const double r = std::fabs(std::round(x * p) / p);
    unsigned d = 0;
    for (unsigned k = 1; k <= n - 1; ++k) {
        if (std::pow(10.0, k) > r) {
            // At six digits, 123.456 is first exceeded by 10^3, leaving three decimals. Below 1
            // the leading zero counts as a digit; from 10^(n-1) up, d stays 0.
            d = n - k;
            break;
        }
    }
    return format_fixed(x, d);
}

int eng_prefix_index(double x)
{
    const int i = position(x);
    return tables().prefix[static_cast<size_t>(i < 10 ? i : 10)];
}

QString eng_prefix_symbol(int index)
{
    static const char* const symbols[] = {"y", "z", "a", "f", "p", "n", "\u03bc", "m", "",
                                          "k", "M", "G", "T", "P", "E", "Z", "Y"};
    if (index < 0 || index > 16 || index == NO_PREFIX)
        return QString();
    return QString::fromUtf8(symbols[index]);
}

double eng_prefix_scale(int index)
{
    return std::pow(10.0, 3.0 * (NO_PREFIX - index));
}

QString format_eng(double x, unsigned precision, bool significant)
{
    auto fmt = [&](double v) { return significant ? format_significant(v, precision) : format_fixed(v, precision); };
    if (std::fabs(x) < 1e-16)
        return fmt(0.0);
    if (std::fabs(x) >= 1e15)
        return QString().setNum(x, 'e', 2);
    const int i = std::min(position(x), 10);
    const double scale = tables().scale[static_cast<size_t>(i)];
    int prefix = tables().prefix[static_cast<size_t>(i)];
    double value = scale * x;
    // Rounding can lift a value to 1000 of its prefix. 999.9996 with three decimals would read
    // "1000.000", so it moves one prefix up and becomes "1.000 k".
    if (!significant) {
        const double p = std::pow(10.0, precision);
        const double y = std::fabs(std::round(scale * x * p) / p);
        if (y - 1000.0 > -1e-6) {
            prefix += 1;
            value = scale * 0.001 * x;
        }
    }
    QString text = fmt(value);
    if (prefix != NO_PREFIX)
        text += ' ' + eng_prefix_symbol(prefix);
    return text;
}

void strip_trailing_zeros(QString& s)
{
    // A number with an exponent is left as it is: its zeros may be the exponent's ("5.98e+20").
    if (!s.contains('.') || s.contains(QRegularExpression("[eE]")))
        return;
    // Steps back over a prefix, so the zeros in "1.50000 M" are found and it becomes "1.5 M".
    int last = s.size() - 1;
    while (last >= 0 && !s.at(last).isDigit())
        --last;
    if (last < 0 || s.at(last) != '0')
        return;
    int first = last;
    while (first >= 0 && s.at(first) == '0')
        --first;
    if (first < 0)
        return;  // the run reaches the start
    // When the zeros reach the point, it goes too: "250.000 n" becomes "250 n".
    if (s.at(first) == '.')
        s.remove(first, last - first + 1);
    else
        s.remove(first + 1, last - first);
}

QString format_quantity(double x, const QString& unit, unsigned digits)
{
    QString s = format_eng(x, digits, true);
    strip_trailing_zeros(s);
    // A prefix already has its space from format_eng, so the unit joins it directly: "1.5 M"
    // becomes "1.5 MHz", while "12" becomes "12 Hz".
    const bool prefixed = !s.isEmpty() && !s.back().isDigit();
    return s + (prefixed ? "" : " ") + unit;
}
