#pragma once
// Crest-factor reduction by iterative clipping and filtering. The waveform is one period of
// a periodic signal. Each round clips the peaks: at every local maximum of the magnitude
// above the target (relative to the present mean power) the change that would bring it down
// to the target, added as a pulse of that height whose spectrum lies inside the band
// |f| <= band / 2 (the rest of the spectrum is the design's own, untouched): so each peak
// comes down by the whole of its excess. The pulse is a windowed sinc whose lines outside
// the band are 150 dB down (lib_band_kernel_t); a waveform too short for it takes pulses
// whose lines outside the band are exactly zero, through transforms. Rounds stop when the
// target is met within 0.02 dB, after at most MAX_ROUNDS (one to four in practice).

#include <limits>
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

    // The places and values of a round's change, and the band's lines (their places fixed):
    // arrays of the peaks' and the band's size, not the waveform's.
    struct scratch_t {
        // Local maxima above `floor` when x was last measured, each half's in order (none
        // measured yet: all).
        std::vector<size_t> candidates[2];
        double floor = std::numeric_limits<double>::infinity();
        std::vector<size_t> at;
        lib_iq_data_arr_t change;
        std::vector<size_t> band_at;
        lib_iq_data_arr_t band;
    };

private:
    friend struct lib_test_access_t;  // the tests' window on these steps
    // Peak power over mean power in dB (0 for silence).
    static double _crest_db(const lib_iq_data_arr_t& x, double* mean_power = nullptr);
    // The local maxima of the magnitude above the level, and the change that brings each
    // down to it. False when there is none.
    static bool _peaks(const lib_iq_data_arr_t& x, double level, scratch_t& s);
    static bool _is_peak(const lib_iq_data_arr_t& x, size_t j, double power);
    // The crest factor and mean power in one pass, keeping the local maxima above `floor`.
    static double _measure(const lib_iq_data_arr_t& x, double floor, scratch_t& s, double& mean_power);
    // The same pass over the two halves (at once when long), each half's maxima in found.
    static double _scan(const lib_iq_data_arr_t& x, double floor, std::vector<size_t> (*found)[2],
                        double& mean_power);
    // Adds the peaks' changes as pulses holding exactly the band's lines, through
    // transforms (`lines` their working array): for waveforms too short for the kernel.
    static void _add_band_pulses(lib_iq_data_arr_t& x, lib_iq_data_arr_t& lines, scratch_t& s);
};
