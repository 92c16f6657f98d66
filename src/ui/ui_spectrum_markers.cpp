/*
 * Keeps markers as line indexes into the current trace, so their frequency and level are looked up
 * when asked for. set_trace supplies the data; place, peak_search, next_peak and step then move
 * the active marker, and add appends another. The band power and the neighbouring channels' ratios
 * are centred on the active marker. Frequencies must ascend, because snap and channel_db search
 * them by bisection.
 */
#include "ui_spectrum_markers.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui_value_format.h"

namespace {

QString hz_text(double hz, bool sign = false)
{
    // A plus is added for differences only; negative values bring their own minus.
    return (sign && hz >= 0 ? "+" : "") + format_quantity(hz, "Hz");
}

QString db_text(double db)
{
    // A value such as -0.004 would otherwise print as "-0.00".
    return QString::number(std::fabs(db) < 0.005 ? 0.0 : db, 'f', 2) + " dB";
}

}  // namespace

void ui_spectrum_markers_t::set_trace(const QVector<double>& hz, const QVector<double>& db)
{
    // Only the length is compared: on a trace of equal length the markers keep their indexes and
    // read the new values there.
    const bool same_axis = hz.size() == m_hz.size();
    m_hz = hz;
    m_db = db;
    if (!same_axis)
        clear();  // another length: the old lines mean nothing on it
}

double ui_spectrum_markers_t::hz(int marker) const
{
    const int k = line(marker);
    return k >= 0 && k < m_hz.size() ? m_hz[k] : std::numeric_limits<double>::quiet_NaN();
}

double ui_spectrum_markers_t::db(int marker) const
{
    const int k = line(marker);
    return k >= 0 && k < m_db.size() ? m_db[k] : std::numeric_limits<double>::quiet_NaN();
}

void ui_spectrum_markers_t::set_active(int marker)
{
    if (marker >= 0 && marker < m_lines.size())
        m_active = marker;
}

int ui_spectrum_markers_t::snap(double hz) const
{
    if (m_hz.isEmpty() || !std::isfinite(hz))
        return -1;
    const auto it = std::lower_bound(m_hz.begin(), m_hz.end(), hz);
    int k = static_cast<int>(it - m_hz.begin());
    if (k >= m_hz.size())
        return m_hz.size() - 1;
    // lower_bound gives the first line not below hz, so the one before may be nearer. With lines
    // at 100 and 200, 150 goes to 100 because a tie takes the lower line, and 151 goes to 200.
    if (k > 0 && hz - m_hz[k - 1] <= m_hz[k] - hz)
        --k;
    return k;
}

bool ui_spectrum_markers_t::place(double hz)
{
    const int k = snap(hz);
    if (k < 0)
        return false;
    // The first placement creates a marker; after that the active one is moved.
    if (m_lines.isEmpty()) {
        m_lines.append(k);
        m_active = 0;
    } else {
        m_lines[m_active] = k;
    }
    return true;
}

bool ui_spectrum_markers_t::add()
{
    if (m_hz.isEmpty() || m_lines.size() >= MOST)
        return false;
    int best = -1;
    // Takes the strongest line that has no marker yet, even if it lies right beside a marked one.
    // Of equal levels the lowest frequency wins.
    for (int k = 0; k < m_db.size(); ++k)
        if (!m_lines.contains(k) && (best < 0 || m_db[k] > m_db[best]))
            best = k;
    if (best < 0)
        return false;
    m_lines.append(best);
    m_active = m_lines.size() - 1;
    return true;
}

void ui_spectrum_markers_t::clear()
{
    m_lines.clear();
    m_active = 0;
}

bool ui_spectrum_markers_t::peak_search()
{
    if (m_db.isEmpty())
        return false;
    const int k = static_cast<int>(std::max_element(m_db.begin(), m_db.end()) - m_db.begin());
    if (m_lines.isEmpty())
        m_lines.append(k);
    else
        m_lines[m_active] = k;
    return true;
}

bool ui_spectrum_markers_t::next_peak()
{
    if (m_lines.isEmpty())
        return peak_search();
    const double below = db(m_active);
    const int at = line(m_active);
    int best = -1;
    for (int k = 0; k < m_db.size(); ++k) {
        // The left comparison is strict and the right one is not, so of equal neighbours only the
        // leftmost can count. The ends of the trace need only their one neighbour to be lower.
        const bool peak = (k == 0 || m_db[k] > m_db[k - 1]) && (k + 1 == m_db.size() || m_db[k] >= m_db[k + 1]);
        const bool lower = m_db[k] < below || (m_db[k] == below && k > at);
        if (peak && lower && k != at && (best < 0 || m_db[k] > m_db[best]))
            best = k;
    }
    if (best < 0)
        return false;
    m_lines[m_active] = best;
    return true;
}

bool ui_spectrum_markers_t::step(int lines)
{
    if (m_lines.isEmpty() || m_hz.isEmpty())
        return false;
    m_lines[m_active] = std::clamp(m_lines[m_active] + lines, 0, static_cast<int>(m_hz.size()) - 1);
    return true;
}

double ui_spectrum_markers_t::channel_db(double centre_hz) const
{
    // The frequencies ascend: only the channel's own lines are visited (the overlay asks on
    // every repaint, and a large spectrum holds millions of lines).
    const auto first = std::lower_bound(m_hz.begin(), m_hz.end(), centre_hz - m_bandHz / 2);
    // Lines exactly on either edge are included. The search starts at first, since the upper edge
    // cannot lie before it.
    const auto last = std::upper_bound(first, m_hz.end(), centre_hz + m_bandHz / 2);
    double sum = 0.0;
    // Levels are added as power, not as decibels: two lines at -10 dB give 0.1 + 0.1 = 0.2, about
    // -6.99 dB.
    for (auto it = first; it != last; ++it)
        sum += std::pow(10.0, m_db[static_cast<int>(it - m_hz.begin())] / 10.0);
    // A channel that holds no lines, such as one beyond the end of the trace, gives NaN.
    return last > first ? 10.0 * std::log10(sum) : std::numeric_limits<double>::quiet_NaN();
}

double ui_spectrum_markers_t::band_power_db() const
{
    return m_bandHz > 0 && !m_lines.isEmpty() ? channel_db(hz(m_active)) : std::numeric_limits<double>::quiet_NaN();
}

double ui_spectrum_markers_t::acr_lower_dbc() const
{
    return channel_db(hz(m_active) - m_bandHz) - band_power_db();  // NaN without a band
}

double ui_spectrum_markers_t::acr_upper_dbc() const
{
    // The neighbour has the same width and is centred one bandwidth higher. Without a marker
    // band_power_db is NaN, and so is the difference.
    return channel_db(hz(m_active) + m_bandHz) - band_power_db();
}

QStringList ui_spectrum_markers_t::readouts() const
{
    QStringList out;
    for (int m = 0; m < m_lines.size(); ++m) {
        // The arrow marks the active marker. The first marker shows its own values as M1; the
        // others show differences as D2, D3 and so on.
        const QString mark = (m == m_active ? "\u25b6" : " ");
        if (m == 0)
            out << QString("%1M1 %2 %3").arg(mark, hz_text(hz(0)), db_text(db(0)));
        else
            out << QString("%1D%2 %3 %4").arg(mark).arg(m + 1).arg(hz_text(delta_hz(m), true), db_text(delta_db(m)));
    }
    if (m_bandHz > 0 && !m_lines.isEmpty()) {
        // A neighbouring channel can lie off the trace while the band itself is on it, so each
        // ratio falls back to a dash separately.
        const auto dbc = [](double v) { return std::isnan(v) ? QString("\u2013") : QString::number(v, 'f', 2); };
        const double band = band_power_db(), centre = hz(m_active);
        out << QString("Band %1: %2, ACR %3 / %4 dBc")
                   .arg(hz_text(m_bandHz), db_text(band), dbc(channel_db(centre - m_bandHz) - band),
                        dbc(channel_db(centre + m_bandHz) - band));
    }
    return out;
}
