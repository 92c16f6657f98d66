/*
 * Turns typed text into a number in two degrees of strictness: partial judges text still being
 * typed, parse the finished form. Messages about adjusted input go through one reporter shared by
 * the whole program.
 */
#include "ui_typed_number.h"

#include <QAbstractSpinBox>
#include <QRegularExpression>
#include <cmath>

namespace {

// Case matters: m is 1e-3 and M is 1e6. The pattern in parse admits none of the characters that
// would end in the 0.0 default.
double prefix_scale(QChar p)
{
    switch (p.unicode()) {
    case 'p': return 1e-12;
    case 'n': return 1e-9;
    case 'u':
    case 0x00B5:  // micro sign
    case 0x03BC: return 1e-6;  // Greek mu
    case 'm': return 1e-3;
    case 'k':
    case 'K': return 1e3;
    case 'M': return 1e6;
    case 'G': return 1e9;
    case 'T': return 1e12;
    default: return 0.0;
    }
}

}  // namespace

QString ui_typed_number_t::strip(const QString& text, const QString& prefix, const QString& suffix)
{
    QString t = text;
    if (!prefix.isEmpty() && t.startsWith(prefix))
        t.remove(0, prefix.size());
    if (!suffix.isEmpty() && t.endsWith(suffix))
        t.chop(suffix.size());
    return t.trimmed();
}

bool ui_typed_number_t::parse(const QString& text, double& value)
{
    static const QRegularExpression form(
        "^([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)\\s*([pnu\\x{00B5}\\x{03BC}mkKMGT])?$");
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    bool ok = false;
    double v = m.captured(1).toDouble(&ok);  // always the C form: "1.5", never "1,5"
    if (!ok)
        return false;
    // "250k" is captured as 250 and k, giving 250000.
    if (m.capturedLength(2) > 0)
        v *= prefix_scale(m.captured(2).at(0));
    // A product too large for a double, as from "1e308M", is stored as infinity but returns false,
    // so value counts only on true.
    value = v;
    return std::isfinite(v);
}

bool ui_typed_number_t::partial(const QString& text)
{
    // Every part is optional, so "", "-", "1.5e" and even "e6" pass here; parse turns them down at
    // commit.
    static const QRegularExpression form(
        "^[+-]?(?:\\d*\\.?\\d*)(?:[eE][+-]?\\d*)?\\s*[pnu\\x{00B5}\\x{03BC}mkKMGT]?$");
    return form.match(text.trimmed()).hasMatch();
}

namespace {
ui_typed_number_t::reporter_t& reporter()
{
    static ui_typed_number_t::reporter_t r;
    return r;
}
}  // namespace

void ui_typed_number_t::set_reporter(reporter_t r)
{
    reporter() = std::move(r);
}

void ui_typed_number_t::tell(QAbstractSpinBox* box, const QString& text)
{
    if (reporter())
        reporter()(box, text);
}
