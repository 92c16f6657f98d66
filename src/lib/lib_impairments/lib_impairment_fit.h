#pragma once
// The impairments measured back from a design's own samples, as a receiver would see
// them: the received symbols (matched filter for Root Cosine, otherwise the samples at the
// symbol instants) are turned back by the frequency offset found as the strongest line of
// r * conj(s) (on the loop's grid of symbol rate / symbols), then fitted against the sent points with the widely-linear model
//   r = a*s + b*conj(s) + c + e.
// With alpha = a + b (the I axis) and beta = a - b (the Q axis): gain imbalance
// 20 log10(|alpha|/|beta|) dB, quadrature skew arg(alpha) - arg(beta); c, carried back to
// the samples through the filter's DC gain, gives the I/Q offsets in percent of the
// samples' RMS magnitude; the power of a*s + b*conj(s) over that of e is the MER.

#include "lib_types.h"

class lib_modulation_base_t;

struct lib_impairment_fit_t {
    bool valid = false;  // false without enough symbols or power
    double gain_imbalance_db = 0.0;
    double quadrature_skew_deg = 0.0;
    double i_offset_pct = 0.0;
    double q_offset_pct = 0.0;
    double frequency_offset_hz = 0.0;
    double mer_db = 0.0;

    // y: the received symbols, ref: the sent points, taps: the transmit filter (also the
    // receive filter when matched), ratio: samples per symbol.
    static lib_impairment_fit_t fit(const lib_iq_data_arr_t& y, const lib_iq_data_arr_t& ref,
                                    const lib_real_arr_t& taps, bool matched, uint32_t ratio, double symbol_rate);
    // The fit of what `m` generated last; invalid for families without fixed points.
    static lib_impairment_fit_t of_design(const lib_modulation_base_t& m);
};
