#include "lib_impairments.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "lib_common.h"
#include "lib_fft_roots.h"
#include "lib_parallel.h"
#include "lib_phase_noise.h"
#include "lib_random.h"
#include "lib_repeatable_math.h"

namespace {

constexpr double PI = 3.141592653589793238462643383279502884;
// Samples (or lines) that draw from one stream of numbers.
constexpr size_t BLOCK = size_t(1) << 16;
// Samples whose noise is drawn at once.
constexpr size_t CHUNK = 512;
// The noise and the phase noise draw from separate streams of one seed, so that turning
// one on leaves the other's realisation as it was.
constexpr uint64_t PHASE_STREAM = 0x9e3779b97f4a7c15ULL;

// The sum of squares of count values, as two halves' sums added (the halves run on two
// threads; the split is fixed, so the sum is the same whether a thread could be had or not).
double sum_of_squares(const double* v, size_t count)
{
    double part[2] = {0.0, 0.0};
    lib_parallel_t::in_halves(count, count >= 4 * BLOCK, [&](size_t first, size_t last, size_t p) {
        double s = 0.0;
        for (size_t j = first; j < last; ++j)
            s += v[j] * v[j];
        part[p] = s;
    });
    return part[0] + part[1];
}

double mean_power(const lib_iq_data_arr_t& x)
{
    const double s = sum_of_squares(reinterpret_cast<const double*>(x.data()), 2 * x.size());
    return x.empty() ? 0.0 : s / static_cast<double>(x.size());
}

// Sines and cosines of count angles. Made for AVX-512, AVX2 and the baseline, chosen at
// load time: the same operations in each, so the same bits. Angles beyond the series'
// range (phase noise of an absurd profile) are first wrapped into one turn, one by one.
__attribute__((target_clones("avx512f", "avx2", "default"))) void sincos_of(const double* angle, size_t count,
                                                                           double* sine, double* cosine)
{
    bool tame = true;
    for (size_t j = 0; j < count; ++j)
        tame &= std::fabs(angle[j]) < lib_repeatable_math_t::SINCOS_RANGE;
    if (tame) {
        for (size_t j = 0; j < count; ++j)
            lib_repeatable_math_t::sincos(angle[j], sine[j], cosine[j]);
        return;
    }
    for (size_t j = 0; j < count; ++j)
        lib_repeatable_math_t::sincos(lib_repeatable_math_t::wrapped(angle[j]), sine[j], cosine[j]);
}

}  // namespace

bool lib_impairments_t::active(const lib_impairments_config_t& c)
{
    return c.enable && (c.noise_enable || c.gain_imbalance_db != 0.0 || c.quadrature_skew_deg != 0.0 ||
                        c.i_offset_pct != 0.0 || c.q_offset_pct != 0.0 || c.frequency_offset_hz != 0.0 ||
                        (c.phase_noise_enable && !c.phase_noise_profile.empty()));
}

double lib_impairments_t::snr_db(const lib_impairments_config_t& c)
{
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
    if (n == 0 || !(fs > 0))
        return 0.0;
    const double bin = fs / static_cast<double>(n);
    return std::round(hz / bin) * bin;
}

lib_impairments_result_t lib_impairments_t::apply(lib_iq_data_arr_t& x, const lib_impairments_config_t& c,
                                                  lib_iq_data_arr_t* work)
{
    double power = 0.0;
    lib_impairments_result_t r = transmitter(x, c, power);
    channel(x, c, power, r, work);
    return r;
}

lib_impairments_result_t lib_impairments_t::transmitter(lib_iq_data_arr_t& x, const lib_impairments_config_t& c,
                                                        double& power)
{
    lib_impairments_result_t r;
    r.carrier_leakage_dbc = -std::numeric_limits<double>::infinity();
    if (!active(c) || x.empty())
        return r;
    power = mean_power(x);
    r.applied = true;
    _transmitter(x, c, power, r);
    return r;
}

void lib_impairments_t::channel(lib_iq_data_arr_t& x, const lib_impairments_config_t& c, double power,
                                lib_impairments_result_t& r, lib_iq_data_arr_t* work)
{
    if (!active(c) || x.empty())
        return;
    lib_iq_data_arr_t own;
    _channel(x, c, power, work != nullptr ? *work : own, r);
}

void lib_impairments_t::_transmitter(lib_iq_data_arr_t& x, const lib_impairments_config_t& c, double power,
                                     lib_impairments_result_t& r)
{
    const bool imbalance = c.gain_imbalance_db != 0.0 || c.quadrature_skew_deg != 0.0;
    const bool offsets = c.i_offset_pct != 0.0 || c.q_offset_pct != 0.0;
    if (!imbalance && !offsets)
        return;
    const double rms = std::sqrt(power);
    const lib_cplx_t offset(c.i_offset_pct / 100.0 * rms, c.q_offset_pct / 100.0 * rms);
    if (offsets) {
        const double share = (c.i_offset_pct * c.i_offset_pct + c.q_offset_pct * c.q_offset_pct) / 1e4;
        r.carrier_leakage_dbc = 10.0 * std::log10(share);
    }
    const double gi = std::pow(10.0, c.gain_imbalance_db / 40.0), gq = std::pow(10.0, -c.gain_imbalance_db / 40.0);
    const double h = c.quadrature_skew_deg * PI / 360.0;  // phi / 2 in radians
    const double co = std::cos(h), si = std::sin(h);
    // One pass for both.
    lib_parallel_t::in_two(x.size(), x.size() >= 2 * BLOCK, [&](size_t first, size_t last) {
        for (size_t j = first; j < last; ++j) {
            lib_cplx_t z = x[j];
            if (imbalance) {
                const double i = gi * z.real(), q = gq * z.imag();
                z = lib_cplx_t(i * co + q * si, i * si + q * co);
            }
            if (offsets)
                z += offset;
            x[j] = z;
        }
    });
}

void lib_impairments_t::_channel(lib_iq_data_arr_t& x, const lib_impairments_config_t& c, double power,
                                 lib_iq_data_arr_t& work, lib_impairments_result_t& r)
{
    const uint64_t seed = c.seed != 0 ? c.seed : lib_random_t::clock_seed();
    const size_t n = x.size();
    r.frequency_offset_hz = rounded_frequency_offset(c.frequency_offset_hz, c.sample_rate, n);
    const double* phase = nullptr;
    if (c.phase_noise_enable && !c.phase_noise_profile.empty()) {
        lib_random_t random(seed ^ PHASE_STREAM);
        double mean_square = 0.0;
        phase = lib_phase_noise_t::realize(n, c.sample_rate, c.phase_noise_profile, random, work, &mean_square);
        r.phase_jitter_deg = std::sqrt(mean_square) * 180.0 / PI;
    }
    const double cycles = r.frequency_offset_hz * static_cast<double>(n) / c.sample_rate;
    const bool rotate = cycles != 0.0 || phase != nullptr;
    double sigma = 0.0;
    if (c.noise_enable) {
        r.snr_db = snr_db(c);
        sigma = std::sqrt(power / std::pow(10.0, r.snr_db / 10.0) / 2.0);
    }
    if (!rotate && !c.noise_enable)
        return;
    // Whole cycles over n samples: the turn of sample j is the root of order n at
    // j * cycles mod n, exact in whole numbers, so no error grows along a long waveform.
    std::unique_ptr<lib_fft_roots_t> roots;
    size_t step = 0;
    if (rotate) {
        roots = std::make_unique<lib_fft_roots_t>(n);
        const long long nn = static_cast<long long>(n);
        step = static_cast<size_t>(((std::llround(cycles) % nn) + nn) % nn);
    }
    // One pass: each block is turned, then gets its noise from a stream of its own (the
    // same numbers whichever thread runs it).
    const size_t blocks = (n + BLOCK - 1) / BLOCK;
    lib_parallel_t::in_two(blocks, n >= 2 * BLOCK, [&](size_t b0, size_t b1) {
        for (size_t b = b0; b < b1; ++b) {
            const size_t first = b * BLOCK, last = std::min(n, first + BLOCK);
            if (rotate)
                _rotate(x.data(), first, last, *roots, step, phase);
            if (c.noise_enable)
                _add_noise(x.data(), first, last, sigma, lib_random_t::stream_seed(seed, b));
        }
    });
}

void lib_impairments_t::_rotate(lib_cplx_t* x, size_t first, size_t last, const lib_fft_roots_t& roots,
                                size_t step, const double* phase)
{
    const size_t n = roots.order();
    size_t e = static_cast<size_t>((static_cast<unsigned long long>(first) * step) % n);
    double sine[CHUNK], cosine[CHUNK];
    for (size_t j0 = first; j0 < last; j0 += CHUNK) {
        const size_t count = std::min(CHUNK, last - j0);
        if (phase != nullptr)
            sincos_of(phase + j0, count, sine, cosine);
        for (size_t j = 0; j < count; ++j) {
            lib_cplx_t w = std::conj(roots.at(e));  // exp(+2 pi i e / n)
            if (phase != nullptr)
                w = lib_common_t::cplx_mul(w, lib_cplx_t(cosine[j], sine[j]));
            x[j0 + j] = lib_common_t::cplx_mul(x[j0 + j], w);
            e += step;
            if (e >= n)
                e -= n;
        }
    }
}

void lib_impairments_t::_add_noise(lib_cplx_t* x, size_t first, size_t last, double sigma, uint64_t seed)
{
    lib_random_t random(seed);
    double draws[2 * CHUNK];
    for (size_t j0 = first; j0 < last; j0 += CHUNK) {
        const size_t count = std::min(CHUNK, last - j0);
        random.gaussians(draws, 2 * count);
        for (size_t j = 0; j < count; ++j)
            x[j0 + j] = lib_cplx_t(x[j0 + j].real() + sigma * draws[2 * j], x[j0 + j].imag() + sigma * draws[2 * j + 1]);
    }
}
