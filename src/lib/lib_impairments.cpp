/*
 * Distorts complex samples in place as a transmitter and its channel would, and reports the
 * resulting figures. The mean power is measured once, then come imbalance and DC offsets, the
 * crest reduction, the phase and frequency turn, and Gaussian noise last. That one input power
 * scales both the offsets and the noise, so it must be taken before the samples change. The
 * samples are treated as a loop, hence a frequency offset rounded to whole cycles.
 */
#include "lib_impairments.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib_common.h"
#include "lib_crest_reduction.h"
#include "lib_fft_roots.h"
#include "lib_parallel.h"
#include "lib_phase_noise.h"
#include "lib_random.h"

namespace {

constexpr double PI = 3.141592653589793238462643383279502884;
// Samples (or lines) that draw from one stream of numbers.
constexpr size_t BLOCK = size_t(1) << 16;
// The noise and the phase noise draw from separate streams of one seed, so that turning
// one on leaves the other's realisation as it was.
constexpr uint64_t PHASE_STREAM = 0x9e3779b97f4a7c15ULL;

double mean_power(const lib_iq_data_arr_t& x)
{
    double s = 0.0;
    for (const auto& z : x)
        s += z.real() * z.real() + z.imag() * z.imag();
    return x.empty() ? 0.0 : s / static_cast<double>(x.size());
}

}  // namespace

bool lib_impairments_t::active(const lib_impairments_config_t& c)
{
    // Phase noise with an empty profile counts as off; crest reduction is not counted here, so
    // apply tests it separately.
    return c.enable && (c.noise_enable || c.gain_imbalance_db != 0.0 || c.quadrature_skew_deg != 0.0 ||
                        c.i_offset_pct != 0.0 || c.q_offset_pct != 0.0 || c.frequency_offset_hz != 0.0 ||
                        (c.phase_noise_enable && !c.phase_noise_profile.empty()));
}

double lib_impairments_t::snr_db(const lib_impairments_config_t& c)
{
    // Factors below 1 count as 1, so neither logarithm goes negative. With 4 samples per symbol
    // and 2 bits per symbol, an Eb/N0 of 10 dB gives 10 + 3.01 - 6.02 = 6.99 dB.
    const double os = 10.0 * std::log10(std::max(c.oversampling, 1.0));
    switch (c.noise_reference) {
    case lib_impairments_config_t::ES_N0:
        return c.noise_level_db - os;
    case lib_impairments_config_t::EB_N0:
        return c.noise_level_db + 10.0 * std::log10(std::max(c.bits_per_symbol, 1.0)) - os;
    default:
        return c.noise_level_db;
    }
}

double lib_impairments_t::rounded_frequency_offset(double hz, double fs, size_t n)
{
    // The negated test also turns away a NaN rate.
    if (n == 0 || !(fs > 0))
        return 0.0;
    // At 1 MHz and 1000 samples the grid is 1 kHz: 1400 Hz becomes 1000 Hz, and 400 Hz becomes 0.
    const double bin = fs / static_cast<double>(n);
    return std::round(hz / bin) * bin;
}

lib_impairments_result_t lib_impairments_t::apply(lib_iq_data_arr_t& x, const lib_impairments_config_t& c)
{
    lib_impairments_result_t r;
    // Stays at minus infinity, the logarithm of no leakage, unless an offset is set.
    r.carrier_leakage_dbc = -std::numeric_limits<double>::infinity();
    const bool impair = active(c);
    if ((!impair && !c.crest.enable) || x.empty())
        return r;
    const double power = mean_power(x);
    if (impair) {
        r.applied = true;
        _transmitter(x, c, power, r);
    }
    // Runs before the channel, so the noise is added to the already reduced signal and is not
    // itself reduced.
    if (c.crest.enable)
        r.crest = lib_crest_reduction_t::apply(x, c.crest, c.sample_rate);
    if (impair)
        _channel(x, c, power, r);
    return r;
}

void lib_impairments_t::_transmitter(lib_iq_data_arr_t& x, const lib_impairments_config_t& c, double power,
                                     lib_impairments_result_t& r)
{
    // Imbalance goes first, so that the offsets are neither scaled nor skewed by it.
    if (c.gain_imbalance_db != 0.0 || c.quadrature_skew_deg != 0.0)
        _imbalance(x, c.gain_imbalance_db, c.quadrature_skew_deg);
    if (c.i_offset_pct != 0.0 || c.q_offset_pct != 0.0) {
        const double rms = std::sqrt(power);
        const lib_cplx_t offset(c.i_offset_pct / 100.0 * rms, c.q_offset_pct / 100.0 * rms);
        for (auto& z : x)
            z += offset;
        // Offsets of 3 % and 4 % give a share of 25 / 10000 = 0.0025, or -26.02 dBc.
        const double share = (c.i_offset_pct * c.i_offset_pct + c.q_offset_pct * c.q_offset_pct) / 1e4;
        r.carrier_leakage_dbc = 10.0 * std::log10(share);
    }
}

void lib_impairments_t::_channel(lib_iq_data_arr_t& x, const lib_impairments_config_t& c, double power,
                                 lib_impairments_result_t& r)
{
    // Read once, so that phase noise and noise derive from the same seed even when 0 asks for one
    // from the clock.
    const uint64_t seed = c.seed != 0 ? c.seed : lib_random_t::clock_seed();
    const size_t n = x.size();
    r.frequency_offset_hz = rounded_frequency_offset(c.frequency_offset_hz, c.sample_rate, n);
    std::vector<double> phase;
    if (c.phase_noise_enable && !c.phase_noise_profile.empty()) {
        lib_random_t random(seed ^ PHASE_STREAM);
        phase = lib_phase_noise_t::realize(n, c.sample_rate, c.phase_noise_profile, random);
        double s = 0.0;
        for (double p : phase)
            s += p * p;
        r.phase_jitter_deg = std::sqrt(s / static_cast<double>(n)) * 180.0 / PI;
    }
    const double cycles = r.frequency_offset_hz * static_cast<double>(n) / c.sample_rate;
    if (cycles != 0.0 || !phase.empty())
        _rotate(x, cycles, phase);
    if (c.noise_enable) {
        r.snr_db = snr_db(c);
        _add_noise(x, power / std::pow(10.0, r.snr_db / 10.0), seed);
    }
}

void lib_impairments_t::_imbalance(lib_iq_data_arr_t& x, double gain_db, double skew_deg)
{
    // The two gains multiply to 1: 6 dB gives about 1.413 and 0.708, a ratio of 1.995.
    const double gi = std::pow(10.0, gain_db / 40.0), gq = std::pow(10.0, -gain_db / 40.0);
    const double h = skew_deg * PI / 360.0;  // phi / 2 in radians
    const double c = std::cos(h), s = std::sin(h);
    for (auto& z : x) {
        const double i = gi * z.real(), q = gq * z.imag();
        z = lib_cplx_t(i * c + q * s, i * s + q * c);
    }
}

void lib_impairments_t::_rotate(lib_iq_data_arr_t& x, double cycles, const std::vector<double>& phase)
{
    const size_t n = x.size();
    // Whole cycles over n samples: the turn of sample j is the root of order n at
    // j * cycles mod n, exact in whole numbers, so no error grows along a long waveform.
    const lib_fft_roots_t roots(n);
    const long long nn = static_cast<long long>(n);
    // The second modulo brings negative turns into 0..n-1: -3 cycles over 1000 samples become a
    // step of 997.
    const size_t step = static_cast<size_t>(((std::llround(cycles) % nn) + nn) % nn);
    lib_parallel_t::in_two(n, n >= 2 * BLOCK, [&](size_t first, size_t last) {
        // Each range works out its own starting root, so the result does not depend on where the
        // split falls.
        size_t e = static_cast<size_t>((static_cast<unsigned long long>(first) * step) % n);
        for (size_t j = first; j < last; ++j) {
            lib_cplx_t w = std::conj(roots.at(e));  // exp(+2 pi i e / n)
            if (!phase.empty())
                w = lib_common_t::cplx_mul(w, lib_cplx_t(std::cos(phase[j]), std::sin(phase[j])));
            x[j] = lib_common_t::cplx_mul(x[j], w);
            e += step;
            // Both e and step are below n, so one subtraction is enough.
            if (e >= n)
                e -= n;
        }
    });
}

void lib_impairments_t::_add_noise(lib_iq_data_arr_t& x, double power, uint64_t seed)
{
    const double sigma = std::sqrt(power / 2.0);
    // Each block draws from a stream of its own: the same numbers whichever thread runs it.
    const size_t blocks = (x.size() + BLOCK - 1) / BLOCK;
    lib_parallel_t::in_two(blocks, x.size() >= 2 * BLOCK, [&](size_t b0, size_t b1) {
        for (size_t b = b0; b < b1; ++b) {
            // The stream depends on the block's index, so changing BLOCK changes the noise a given
            // seed produces.
            lib_random_t random(lib_random_t::stream_seed(seed, b));
            const size_t end = std::min(x.size(), (b + 1) * BLOCK);
            for (size_t j = b * BLOCK; j < end; ++j) {
                const double i = sigma * random.gaussian();
                const double q = sigma * random.gaussian();
                x[j] = lib_cplx_t(x[j].real() + i, x[j].imag() + q);
            }
        }
    });
}
