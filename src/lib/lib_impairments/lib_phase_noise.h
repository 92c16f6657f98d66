#pragma once
// Phase noise from a profile of (offset, L(f)) points. L(f) is the single-sideband level in
// dBc/Hz, taken so that the two-sided power spectral density of the phase is
// S(f) = 10^(L(|f|)/10) rad^2/Hz. Between points L is linear in log10(f); below the first
// point and above the last it stays at that point's level. The phase is made in the
// frequency domain at the waveform's own length n (one Gaussian line per bin, no line at
// 0 Hz), so it is periodic in n samples and a looped waveform has no seam.

#include <cstddef>
#include <string>
#include <vector>

#include "lib_impairments_config.h"
#include "lib_random.h"
#include "lib_types.h"

class lib_phase_noise_t {
public:
    static constexpr size_t MAX_POINTS = 4;
    static constexpr double MIN_LEVEL_DBC_HZ = -300.0;
    static constexpr double MAX_LEVEL_DBC_HZ = 100.0;

    // "offset:level;offset:level..." (Hz, dBc/Hz; empty for no profile) into points. False,
    // with the reason in error, for text that is malformed, non-finite, holds more than
    // MAX_POINTS points, whose offsets are not positive and rising, or whose levels lie
    // outside MIN_LEVEL_DBC_HZ .. MAX_LEVEL_DBC_HZ.
    static bool parse_profile(const std::string& text, std::vector<lib_phase_noise_point_t>& points,
                              std::string& error);
    static std::string profile_text(const std::vector<lib_phase_noise_point_t>& points);
    // L(f) of the profile at offset f > 0.
    static double level_dbc_hz(const std::vector<lib_phase_noise_point_t>& profile, double f);
    // n samples of phase (radians) at sample rate fs, made in `work` (resized to n values,
    // its contents overwritten) and pointing into it: a caller lends an array whose pages
    // exist already, so that no fresh memory is touched. The phase's mean square (rad^2)
    // into mean_square when given.
    static const double* realize(size_t n, double fs, const std::vector<lib_phase_noise_point_t>& profile,
                                 lib_random_t& random, lib_iq_data_arr_t& work, double* mean_square = nullptr);

private:
    friend struct lib_test_access_t;  // the tests' window on these steps
    // The lines T_0 .. T_(n/2) (t holds n/2 + 1 values); returns the sum of |T_k|^2 over
    // all n lines.
    static double _draw_lines(lib_cplx_t* t, size_t n, double fs, const std::vector<lib_phase_noise_point_t>& profile,
                            uint64_t seed);
    // The n phase values of the lines t, by a transform of n points.
    static void _odd_phase(const lib_cplx_t* t, size_t n, double* phase);
    // The same for even n by a transform of n/2 points; overwrites t. phase may start at
    // t[n/2] (it must not overlap t[0 .. n/2 - 1]).
    static void _even_phase(lib_cplx_t* t, size_t n, double* phase);
};
