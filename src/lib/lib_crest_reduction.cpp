#include "lib_crest_reduction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib_fft_any_length.h"
#include "lib_signal_figures.h"

namespace {

// Met when within this of the target: well inside a tenth of a decibel, and rounds beyond
// it buy little (a few hundredths of a percent of EVM).
constexpr double MET_DB = 0.02;
// The share of the unclipped power that marks the band of filters without a nominal one.
constexpr double BAND_SHARE = 0.9999;
// The low rate's lines over the band's: peaks between its samples stay within a few tenths
// of a decibel of those it sees, which the full-rate rounds then take.
constexpr size_t LOW_RATE_OVER = 4;
constexpr int LOW_RATE_PASSES = 3;

double ratio_db(double part, double whole)
{
    return part > 0 ? 10.0 * std::log10(part / whole) : -std::numeric_limits<double>::infinity();
}

// Line k's distance from 0 Hz in lines, in an unshifted spectrum of n lines.
size_t distance(size_t k, size_t n)
{
    return std::min(k, n - k);
}

}  // namespace

double lib_crest_reduction_t::_crest_db(const lib_iq_data_arr_t& x, double* mean_power)
{
    double sum = 0.0, peak = 0.0;
    for (const auto& z : x) {
        const double p = z.real() * z.real() + z.imag() * z.imag();
        sum += p;
        peak = std::max(peak, p);
    }
    const double mean = x.empty() ? 0.0 : sum / static_cast<double>(x.size());
    if (mean_power)
        *mean_power = mean;
    return mean > 0 ? 10.0 * std::log10(peak / mean) : 0.0;
}

size_t lib_crest_reduction_t::band_holding(const lib_iq_data_arr_t& spectrum, double share)
{
    const size_t n = spectrum.size();
    std::vector<double> by_distance(n / 2 + 1, 0.0);
    double total = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const double p = std::norm(spectrum[k]);
        by_distance[distance(k, n)] += p;
        total += p;
    }
    double held = 0.0;
    for (size_t d = 0; d < by_distance.size(); ++d) {
        held += by_distance[d];
        if (held >= share * total)
            return d;
    }
    return n / 2;
}

size_t lib_crest_reduction_t::_low_rate_length(size_t n, size_t half_band)
{
    // A power of two of 64 or more times a small odd factor: the transform's fast lengths.
    static const size_t ODD[] = {1, 3, 5, 9, 15, 25, 27, 45, 75, 81, 125};
    const size_t want = LOW_RATE_OVER * (2 * half_band + 1);
    size_t best = 0;
    for (size_t odd : ODD) {
        size_t m = odd * 64;
        while (m < want)
            m *= 2;
        if (best == 0 || m < best)
            best = m;
    }
    return best <= n / 2 ? best : 0;
}

int lib_crest_reduction_t::_low_rate_rounds(lib_iq_data_arr_t& x, size_t m, size_t half_band, double target_db,
                                            lib_iq_data_arr_t& lines, lib_iq_data_arr_t& change)
{
    const size_t n = x.size();
    // x at m points a period: its lines below m/2 (conjugated for the inverse), 1/n scaled.
    lib_iq_data_arr_t spectrum(m), low(m), start(m), work(m);
    for (size_t k = 0; k < m; ++k) {
        const size_t from = k < m / 2 ? k : n - (m - k);
        spectrum[k] = k == m / 2 ? lib_cplx_t(0.0, 0.0) : std::conj(lines[from]);
    }
    lib_fft_any_length_t::forward(spectrum.data(), m, 1.0 / static_cast<double>(n), low.data());
    for (auto& z : low)
        z = std::conj(z);
    start = low;
    int rounds = 0;
    double mean = 0.0;
    for (double crest = _crest_db(low, &mean); rounds < MAX_ROUNDS && crest > target_db + MET_DB;
         crest = _crest_db(low, &mean)) {
        if (!_round(low, std::sqrt(mean * std::pow(10.0, target_db / 10.0)), half_band, work, spectrum))
            break;
        ++rounds;
    }
    if (rounds == 0)
        return 0;
    // The change is in band: its lines, scaled back to n points, make the full-rate change.
    for (size_t j = 0; j < m; ++j)
        work[j] = low[j] - start[j];
    lib_fft_any_length_t::forward(work.data(), m, static_cast<double>(n) / static_cast<double>(m), spectrum.data());
    std::fill(lines.begin(), lines.end(), lib_cplx_t(0.0, 0.0));
    for (size_t k = 0; k <= half_band && k < m / 2; ++k) {
        lines[k] = std::conj(spectrum[k]);
        if (k > 0)
            lines[n - k] = std::conj(spectrum[m - k]);
    }
    lib_fft_any_length_t::forward(lines.data(), n, 1.0 / static_cast<double>(n), change.data());
    for (size_t j = 0; j < n; ++j)
        x[j] += std::conj(change[j]);
    return rounds;
}

bool lib_crest_reduction_t::_round(lib_iq_data_arr_t& x, double level, size_t half_band, lib_iq_data_arr_t& change,
                                   lib_iq_data_arr_t& lines)
{
    const size_t n = x.size();
    const double level2 = level * level;
    bool clipped = false;
    for (size_t j = 0; j < n; ++j) {
        const double p = std::norm(x[j]);
        if (p > level2) {
            change[j] = x[j] * (level / std::sqrt(p) - 1.0);
            clipped = true;
        } else {
            change[j] = lib_cplx_t(0.0, 0.0);
        }
    }
    if (!clipped)
        return false;
    lib_fft_any_length_t::forward(change.data(), n, 1.0, lines.data());
    // The inverse as the conjugate of the forward transform of the conjugate.
    for (size_t k = 0; k < n; ++k)
        lines[k] = distance(k, n) <= half_band ? std::conj(lines[k]) : lib_cplx_t(0.0, 0.0);
    lib_fft_any_length_t::forward(lines.data(), n, 1.0 / static_cast<double>(n), change.data());
    for (size_t j = 0; j < n; ++j)
        x[j] += std::conj(change[j]);
    return true;
}

lib_crest_result_t lib_crest_reduction_t::apply(lib_iq_data_arr_t& x, const lib_crest_config_t& c,
                                                double sample_rate)
{
    lib_crest_result_t r;
    r.target_db = c.target_db;
    const size_t n = x.size();
    double mean = 0.0;
    r.unclipped_crest_db = r.crest_db = _crest_db(x, &mean);
    if (!c.enable || n == 0 || !(mean > 0) || !std::isfinite(mean) || !(sample_rate > 0))
        return r;
    r.unclipped_ccdf_pct = lib_signal_figures_t::ccdf_curve(x, mean);
    lib_iq_data_arr_t lines(n), change(n);
    lib_fft_any_length_t::forward(x.data(), n, 1.0, lines.data());
    const double line_hz = sample_rate / static_cast<double>(n);
    const size_t half_band = c.band_hz > 0 ? static_cast<size_t>(std::floor(c.band_hz / 2.0 / line_hz + 1e-9))
                                           : band_holding(lines, BAND_SHARE);
    r.band_hz = 2.0 * static_cast<double>(half_band) * line_hz;
    double outside = 0.0, total = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const double p = std::norm(lines[k]);
        total += p;
        if (distance(k, n) > half_band)
            outside += p;
    }
    r.unclipped_out_of_band_db = r.out_of_band_db = ratio_db(outside, total);
    if (r.crest_db <= c.target_db)
        return r;  // already met: untouched
    r.applied = true;
    if (const size_t m = _low_rate_length(n, half_band)) {
        // The peaks between the low-rate samples stand above those it clips: each further
        // pass aims lower by what they still exceed the target, from the lines of x as it is.
        double aim = c.target_db;
        for (int pass = 0; pass < LOW_RATE_PASSES; ++pass) {
            if (pass > 0)
                lib_fft_any_length_t::forward(x.data(), n, 1.0, lines.data());
            const int rounds = _low_rate_rounds(x, m, half_band, aim, lines, change);
            r.low_rate_rounds += rounds;
            r.crest_db = _crest_db(x, &mean);
            if (rounds == 0 || r.crest_db <= c.target_db + MET_DB)
                break;
            aim -= r.crest_db - c.target_db;
        }
    }
    while (r.iterations < MAX_ROUNDS && r.crest_db > c.target_db + MET_DB) {
        // At the target itself: clipping deeper to make up for the peaks' regrowth gets
        // there in fewer rounds but costs up to half as much EVM again.
        if (!_round(x, std::sqrt(mean * std::pow(10.0, c.target_db / 10.0)), half_band, change, lines))
            break;
        ++r.iterations;
        r.crest_db = _crest_db(x, &mean);
    }
    // The lines outside the band are the unclipped design's: the same power, over the new
    // total (Parseval: the lines' power is n times the samples').
    r.out_of_band_db = ratio_db(outside, mean * static_cast<double>(n) * static_cast<double>(n));
    return r;
}
