#pragma once
// The spectrum's markers: up to four, each on a spectrum line (snapped to the trace), with
// peak search, next peak, a delta of any marker to the first (the reference), and a band
// power marker: the channel power over a set bandwidth around a marker and the adjacent-
// channel ratio (the power of the channels one bandwidth either side, against it). Levels
// are in dB relative to the strongest line, as the trace shows them.

#include <QString>
#include <QVector>

class ui_spectrum_markers_t {
public:
    static constexpr int MOST = 4;

    // The trace: frequencies ascending (Hz) and levels (dB), one per line.
    void set_trace(const QVector<double>& hz, const QVector<double>& db);
    bool empty() const { return m_hz.isEmpty(); }

    int count() const { return m_lines.size(); }
    int line(int marker) const { return m_lines.value(marker, -1); }
    double hz(int marker) const;
    double db(int marker) const;
    int active() const { return m_active; }
    void set_active(int marker);

    // The line nearest a frequency: where a click puts a marker.
    int snap(double hz) const;
    // Puts the active marker on a line (adds the first marker when there is none); false
    // on an empty trace.
    bool place(double hz);
    bool add();     // a new marker on the highest line not yet marked, made active
    void clear();
    // The active marker onto the highest line, and then onto the next lower peak (a line
    // above both neighbours) below its level.
    bool peak_search();
    bool next_peak();
    // One line left or right (the arrow keys).
    bool step(int lines);
    // Marker minus the reference (the first): Hz and dB.
    double delta_hz(int marker) const { return hz(marker) - hz(0); }
    double delta_db(int marker) const { return db(marker) - db(0); }

    // Band power: the lines within bandwidth/2 of the active marker's frequency, summed as
    // power, in dB relative to the strongest line; the adjacent channels one bandwidth
    // lower and higher, in dBc against it (NaN where the channel has no line).
    void set_band_width(double hz) { m_bandHz = hz; }
    double band_width() const { return m_bandHz; }
    double channel_db(double centre_hz) const;
    double band_power_db() const;
    double acr_lower_dbc() const;
    double acr_upper_dbc() const;

    // "M1 1.2345 MHz -12.3 dB", "D2 +250 kHz -3.1 dB", "Band 3.84 MHz: -1.2 dB, ACR -45.1 / -44.8 dBc".
    QStringList readouts() const;

private:
    QVector<double> m_hz;
    QVector<double> m_db;
    QVector<int> m_lines;
    int m_active = 0;
    double m_bandHz = 0.0;
};
