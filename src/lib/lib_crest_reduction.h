#pragma once
// Crest-factor reduction by iterative clipping and filtering. The waveform is one period of
// a periodic signal: each round limits the magnitude to the target (relative to the present
// mean power) and keeps, of what the clipping changed, only the part inside the band
// |f| <= band / 2 (the rest of the spectrum is the design's own, untouched). Rounds stop
// when the target is met within 0.02 dB, after at most MAX_ROUNDS.
// Where the band is a small part of the sample rate (high oversampling), the rounds first
// run on the waveform resampled exactly, through its lines, to a few times its band, and the
// in-band change they made is carried back to the full rate; full-rate rounds then take the
// peaks between the low-rate samples. Most of the work is then done on a fraction of the
// samples.

#include <vector>

#include "lib_impairments_config.h"
#include "lib_types.h"

class lib_crest_reduction_t {
public:
    static constexpr int MAX_ROUNDS = 16;

    // Reduces x in place; leaves it untouched when it already meets the target.
    static lib_crest_result_t apply(lib_iq_data_arr_t& x, const lib_crest_config_t& c, double sample_rate);
    // The narrowest band centred on 0 Hz holding `share` of the power of an unshifted
    // spectrum, as a half width in lines.
    static size_t band_holding(const lib_iq_data_arr_t& spectrum, double share);

    // Peak power over mean power in dB (0 for silence).
    static double _crest_db(const lib_iq_data_arr_t& x, double* mean_power = nullptr);
    // The length of the low-rate waveform: LOW_RATE_OVER times the band's lines, rounded up
    // to a fast length of the transform; 0 when that is not half of n or less.
    static size_t _low_rate_length(size_t n, size_t half_band);
    // Rounds at the low rate m from the lines of x; adds their in-band change to x. `lines`
    // (x's spectrum on entry) and `change` are full-length work arrays. Returns the rounds.
    static int _low_rate_rounds(lib_iq_data_arr_t& x, size_t m, size_t half_band, double target_db,
                                lib_iq_data_arr_t& lines, lib_iq_data_arr_t& change);
    // One round: clip at the level and add back the in-band part of the change. False when
    // no sample stood above the level.
    static bool _round(lib_iq_data_arr_t& x, double level, size_t half_band, lib_iq_data_arr_t& change,
                       lib_iq_data_arr_t& lines);
};
