#pragma once
// What the charts draw of one result, prepared in the worker so that the window only hands
// shared arrays to its curves: the spectrum in dB against frequency, I and Q against the
// sample index (implied: the curves take an empty x as 0, 1, 2, ...), each with the min/max
// levels that reduce it to pixel columns.

#include <QMetaType>
#include <QVector>
#include <memory>

#include "lib_minmax_levels.h"
#include "lib_types.h"

struct dp_display_data_t {
    QVector<double> spectrum_hz;
    QVector<double> spectrum_db;
    std::shared_ptr<const lib_minmax_levels_t> spectrum_levels;
    QVector<double> i;
    QVector<double> q;
    std::shared_ptr<const lib_minmax_levels_t> i_levels;
    std::shared_ptr<const lib_minmax_levels_t> q_levels;

    // True when this was prepared from arrays of these sizes (a recalled file has none).
    bool matches(size_t samples, size_t bins) const
    {
        return static_cast<size_t>(i.size()) == samples && static_cast<size_t>(spectrum_db.size()) == bins &&
               (samples > 0 || bins > 0);
    }

    // The spectrum's frequencies follow the sample rate as the spectrum view computes them.
    // The frequency axis of `previous` is shared, not rebuilt, where it still fits.
    static dp_display_data_t prepare(const lib_iq_data_arr_t& iq, const lib_iq_data_arr_t& spectrum,
                                     double sample_rate, const dp_display_data_t& previous);
    static dp_display_data_t prepare(const lib_iq_data_arr_t& iq, const lib_iq_data_arr_t& spectrum,
                                     double sample_rate);
    // The two halves alone (the worker starts on the samples before the spectrum exists),
    // and one result made of the sample half of one and the spectrum half of the other.
    // Arrays of `spare` that nothing else holds any more are taken and filled instead of
    // fresh ones (the samples' half takes I and Q, the spectrum's half the levels in dB).
    static dp_display_data_t prepare_samples(const lib_iq_data_arr_t& iq, dp_display_data_t& spare);
    static dp_display_data_t prepare_spectrum(const lib_iq_data_arr_t& spectrum, double sample_rate,
                                              const dp_display_data_t& previous, dp_display_data_t& spare);
    static dp_display_data_t joined(dp_display_data_t samples, dp_display_data_t spectrum);

    double rate = 0.0;  // the sample rate spectrum_hz was built for
};

Q_DECLARE_METATYPE(dp_display_data_t)
