#pragma once
// Crest-factor reduction by iterative clipping and filtering. The waveform is one period of
// a periodic signal. Each round clips the peaks: at every local maximum of the magnitude
// above the target (relative to the present mean power) the change that would bring it down
// to the target; keeps only the part of that change inside the band |f| <= band / 2 (the
// rest of the spectrum is the design's own, untouched), and scales it by the band's share of
// the lines so that each peak comes down by the whole of its excess: a band-limited pulse
// centred on the peak. Rounds stop when the target is met within 0.02 dB, after at most
// MAX_ROUNDS (one to four in practice).

#include <vector>

#include "lib_impairments_config.h"
#include "lib_types.h"

class lib_crest_reduction_t {
public:
    static constexpr int MAX_ROUNDS = 16;

    // Reduces x in place; leaves it untouched when it already meets the target.
    // `work`, when given, is lent for the spectrum lines (its contents are overwritten): an
    // array whose pages exist already, such as the spectrum's, saves touching fresh ones.
    static lib_crest_result_t apply(lib_iq_data_arr_t& x, const lib_crest_config_t& c, double sample_rate,
                                    lib_iq_data_arr_t* work = nullptr);
    // The narrowest band centred on 0 Hz holding `share` of the power of an unshifted
    // spectrum, as a half width in lines.
    static size_t band_holding(const lib_iq_data_arr_t& spectrum, double share);

    // Peak power over mean power in dB (0 for silence).
    static double _crest_db(const lib_iq_data_arr_t& x, double* mean_power = nullptr);
    // The places and values of a round's change, and the band's lines (their places fixed):
    // arrays of the peaks' and the band's size, not the waveform's.
    struct scratch_t {
        std::vector<size_t> at;
        lib_iq_data_arr_t change;
        std::vector<size_t> band_at;
        lib_iq_data_arr_t band;
    };
    // One round: cancel the peaks above the level with in-band pulses, using `lines` for
    // the transforms, and measure the result's crest factor and mean power. False (and
    // nothing measured) when no sample stood above the level.
    static bool _round(lib_iq_data_arr_t& x, double level, lib_iq_data_arr_t& lines, scratch_t& s,
                       double& crest_db, double& mean_power);
};
