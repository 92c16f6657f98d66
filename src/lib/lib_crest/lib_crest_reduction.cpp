#include "lib_crest_reduction.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <system_error>

#include "lib_band_kernel.h"
#include "lib_fft.h"
#include "lib_memory.h"
#include "lib_parallel.h"
#include "lib_signal_figures.h"

namespace {

// Met when within this of the target: well inside a tenth of a decibel, and rounds beyond
// it buy little (a few hundredths of a percent of EVM).
constexpr double MET_DB = 0.02;
// The measure after a round keeps the local maxima above this share of the round's level
// (0.4 dB below it), among which the next round's peaks lie.
constexpr double CANDIDATE_FLOOR = 0.955;
// Waveforms from this long are scanned in two halves at once.
constexpr size_t PARALLEL_SAMPLES = size_t(1) << 18;
// The share of the unclipped power that marks the band of filters without a nominal one.
constexpr double BAND_SHARE = 0.9999;

double ratio_db(double part, double whole)
{
    return part > 0 ? 10.0 * std::log10(part / whole) : -std::numeric_limits<double>::infinity();
}

// Kept out of apply(), where the sum was kept in memory rather than a register (five times
// slower).
[[gnu::noinline]] double power_of(const lib_cplx_t* z, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += z[i].real() * z[i].real() + z[i].imag() * z[i].imag();
    return sum;
}

// Line k's distance from 0 Hz in lines, in an unshifted spectrum of n lines.
size_t distance(size_t k, size_t n)
{
    return std::min(k, n - k);
}

// Crest factor in dB from a sum and peak of n powers (0 for silence), with the mean.
double crest_of(double sum, double peak, size_t n, double& mean)
{
    mean = n == 0 ? 0.0 : sum / static_cast<double>(n);
    return mean > 0 ? 10.0 * std::log10(peak / mean) : 0.0;
}

}  // namespace

double lib_crest_reduction_t::_crest_db(const lib_iq_data_arr_t& x, double* mean_power)
{
    double mean = 0.0;
    const double crest = _scan(x, std::numeric_limits<double>::infinity(), nullptr, mean);
    if (mean_power)
        *mean_power = mean;
    return crest;
}

double lib_crest_reduction_t::_scan(const lib_iq_data_arr_t& x, double floor, std::vector<size_t> (*found)[2],
                                    double& mean_power)
{
    const double floor2 = floor * floor;
    double sum[2] = {0.0, 0.0}, peak[2] = {0.0, 0.0};
    lib_parallel_t::in_halves(x.size(), x.size() >= PARALLEL_SAMPLES, [&](size_t lo, size_t hi, size_t part) {
        double total = 0.0, top = 0.0;
        if (found)
            (*found)[part].clear();
        for (size_t j = lo; j < hi; ++j) {
            const double p = x[j].real() * x[j].real() + x[j].imag() * x[j].imag();
            total += p;
            top = std::max(top, p);
            if (found != nullptr && p > floor2 && _is_peak(x, j, p))
                (*found)[part].push_back(j);
        }
        sum[part] = total;
        peak[part] = top;
    });
    return crest_of(sum[0] + sum[1], std::max(peak[0], peak[1]), x.size(), mean_power);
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

bool lib_crest_reduction_t::_is_peak(const lib_iq_data_arr_t& x, size_t j, double p)
{
    // One pulse a peak: the samples around a local maximum come down with it.
    const size_t n = x.size();
    return p >= std::norm(x[j == 0 ? n - 1 : j - 1]) && p > std::norm(x[j + 1 == n ? 0 : j + 1]);
}

double lib_crest_reduction_t::_measure(const lib_iq_data_arr_t& x, double floor, scratch_t& s, double& mean_power)
{
    const double crest = _scan(x, floor, &s.candidates, mean_power);
    s.floor = floor;
    return crest;
}

bool lib_crest_reduction_t::_peaks(const lib_iq_data_arr_t& x, double level, scratch_t& s)
{
    if (level < s.floor) {
        double unused = 0.0;
        _measure(x, level, s, unused);  // every local maximum above the level
    }
    // Every peak above the level is among the last measure's: the same places, in order.
    const double level2 = level * level;
    s.at.clear();
    s.change.clear();
    for (const std::vector<size_t>& half : s.candidates)
        for (const size_t j : half) {
            const double p = std::norm(x[j]);
            if (p > level2) {
                s.at.push_back(j);
                s.change.push_back(x[j] * (level / std::sqrt(p) - 1.0));
            }
        }
    return !s.at.empty();
}

void lib_crest_reduction_t::_add_band_pulses(lib_iq_data_arr_t& x, lib_iq_data_arr_t& lines, scratch_t& s)
{
    const size_t n = x.size();
    // The change is zero but at the peaks, its pulses zero but in the band: neither needs
    // an array of the waveform's size.
    lib_fft_t::forward_sparse(s.at.data(), s.change.data(), s.at.size(), n, 1.0, lines.data());
    // The inverse as the conjugate of the forward transform of the conjugate.
    for (size_t i = 0; i < s.band_at.size(); ++i)
        s.band[i] = std::conj(lines[s.band_at[i]]);
    // In band, an impulse keeps kept / n of its height: the pulse is scaled back to the
    // whole change at its centre.
    lib_fft_t::forward_sparse(s.band_at.data(), s.band.data(), s.band_at.size(), n,
                              1.0 / static_cast<double>(s.band_at.size()), lines.data());
    for (size_t j = 0; j < n; ++j)
        x[j] += std::conj(lines[j]);
}

lib_crest_result_t lib_crest_reduction_t::apply(lib_iq_data_arr_t& x, const lib_crest_config_t& c,
                                                double sample_rate, lib_iq_data_arr_t* work)
{
    lib_crest_result_t r;
    r.target_db = c.target_db;
    const size_t n = x.size();
    double mean = 0.0;
    r.unclipped_crest_db = r.crest_db = _crest_db(x, &mean);
    if (!c.enable || n == 0 || !(mean > 0) || !std::isfinite(mean) || !(sample_rate > 0))
        return r;
    // The unclipped CCDF (a logarithm a sample) beside the transform.
    const auto unclipped_ccdf = [&x, mean] { return lib_signal_figures_t::ccdf_curve(x, mean); };
    std::future<std::vector<double>> ccdf = lib_parallel_t::beside(unclipped_ccdf);
    lib_iq_data_arr_t own;
    lib_iq_data_arr_t& lines = work != nullptr ? *work : own;
    lib_memory_t::reserve(lines, n);
    lines.resize(n);
    lib_fft_t::forward(x.data(), n, 1.0, lines.data());
    const double line_hz = sample_rate / static_cast<double>(n);
    const size_t half_band = c.band_hz > 0 ? static_cast<size_t>(std::floor(c.band_hz / 2.0 / line_hz + 1e-9))
                                           : band_holding(lines, BAND_SHARE);
    r.band_hz = 2.0 * static_cast<double>(half_band) * line_hz;
    // The lines outside the band are one run, between the band's upper and lower halves.
    const size_t above = std::min(half_band + 1, n), below = std::max(above, n - std::min(half_band, n));
    const double outside = power_of(lines.data() + above, below - above);
    const double total = outside + power_of(lines.data(), above) + power_of(lines.data() + below, n - below);
    r.unclipped_out_of_band_db = r.out_of_band_db = ratio_db(outside, total);
    r.unclipped_ccdf_pct = ccdf.get();
    if (r.crest_db <= c.target_db)
        return r;  // already met: untouched
    r.applied = true;
    scratch_t s;
    const lib_band_kernel_t pulse(half_band, n);
    if (pulse.empty()) {
        s.band_at.reserve(std::min(n, 2 * half_band + 1));  // one allocation: fresh pages cost
        for (size_t k = 0; k < n; ++k) {
            if (distance(k, n) > half_band)
                k = n - half_band;  // past the lines above the band, to those below it
            s.band_at.push_back(k);
        }
        s.band.resize(s.band_at.size());
    }
    const double peak_to_mean = std::pow(10.0, c.target_db / 10.0);
    while (r.iterations < MAX_ROUNDS && r.crest_db > c.target_db + MET_DB) {
        const double level = std::sqrt(mean * peak_to_mean);
        if (!_peaks(x, level, s))
            break;
        if (pulse.empty())
            _add_band_pulses(x, lines, s);
        else
            pulse.add(x, s.at, s.change);
        // The mean falls a little a round, and the level with it: the next round's peaks
        // are found in this pass if it stays above the floor.
        r.crest_db = _measure(x, level * CANDIDATE_FLOOR, s, mean);
        ++r.iterations;
    }
    // The lines outside the band are the unclipped design's: the same power, over the new
    // total (Parseval: the lines' power is n times the samples').
    r.out_of_band_db = ratio_db(outside, mean * static_cast<double>(n) * static_cast<double>(n));
    return r;
}
