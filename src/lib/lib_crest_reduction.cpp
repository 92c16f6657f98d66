#include "lib_crest_reduction.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <system_error>

#include "lib_fft_any_length.h"
#include "lib_memory.h"
#include "lib_signal_figures.h"

namespace {

// Met when within this of the target: well inside a tenth of a decibel, and rounds beyond
// it buy little (a few hundredths of a percent of EVM).
constexpr double MET_DB = 0.02;
// The share of the unclipped power that marks the band of filters without a nominal one.
constexpr double BAND_SHARE = 0.9999;

double ratio_db(double part, double whole)
{
    return part > 0 ? 10.0 * std::log10(part / whole) : -std::numeric_limits<double>::infinity();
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
    double sum = 0.0, peak = 0.0;
    for (const auto& z : x) {
        const double p = z.real() * z.real() + z.imag() * z.imag();
        sum += p;
        peak = std::max(peak, p);
    }
    double mean = 0.0;
    const double crest = crest_of(sum, peak, x.size(), mean);
    if (mean_power)
        *mean_power = mean;
    return crest;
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

bool lib_crest_reduction_t::_round(lib_iq_data_arr_t& x, double level, lib_iq_data_arr_t& lines, scratch_t& s,
                                   double& crest_db, double& mean_power)
{
    const size_t n = x.size();
    const double level2 = level * level;
    s.at.clear();
    s.change.clear();
    for (size_t j = 0; j < n; ++j) {
        const double p = std::norm(x[j]);
        // One pulse a peak: the samples around a local maximum come down with it.
        if (p > level2 && p >= std::norm(x[j == 0 ? n - 1 : j - 1]) && p > std::norm(x[j + 1 == n ? 0 : j + 1])) {
            s.at.push_back(j);
            s.change.push_back(x[j] * (level / std::sqrt(p) - 1.0));
        }
    }
    if (s.at.empty())
        return false;
    // The change is zero but at the peaks, its pulses zero but in the band: neither needs
    // an array of the waveform's size.
    lib_fft_any_length_t::forward_sparse(s.at.data(), s.change.data(), s.at.size(), n, 1.0, lines.data());
    // The inverse as the conjugate of the forward transform of the conjugate.
    for (size_t i = 0; i < s.band_at.size(); ++i)
        s.band[i] = std::conj(lines[s.band_at[i]]);
    // In band, an impulse keeps kept / n of its height: the pulse is scaled back to the
    // whole change at its centre.
    lib_fft_any_length_t::forward_sparse(s.band_at.data(), s.band.data(), s.band_at.size(), n,
                                         1.0 / static_cast<double>(s.band_at.size()), lines.data());
    // The new crest factor from the same pass.
    double sum = 0.0, peak = 0.0;
    for (size_t j = 0; j < n; ++j) {
        x[j] += std::conj(lines[j]);
        const double p = x[j].real() * x[j].real() + x[j].imag() * x[j].imag();
        sum += p;
        peak = std::max(peak, p);
    }
    crest_db = crest_of(sum, peak, n, mean_power);
    return true;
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
    std::future<std::vector<double>> ccdf;
    try {
        ccdf = std::async(std::launch::async, unclipped_ccdf);
    } catch (const std::system_error&) {
        ccdf = std::async(std::launch::deferred, unclipped_ccdf);  // no thread to be had
    }
    lib_iq_data_arr_t own;
    lib_iq_data_arr_t& lines = work != nullptr ? *work : own;
    lib_memory_t::reserve(lines, n);
    lines.resize(n);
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
    r.unclipped_ccdf_pct = ccdf.get();
    if (r.crest_db <= c.target_db)
        return r;  // already met: untouched
    r.applied = true;
    scratch_t s;
    s.band_at.reserve(std::min(n, 2 * half_band + 1));  // one allocation: fresh pages cost
    for (size_t k = 0; k < n; ++k) {
        if (distance(k, n) > half_band)
            k = n - half_band;  // past the lines above the band, to those below it
        s.band_at.push_back(k);
    }
    s.band.resize(s.band_at.size());
    while (r.iterations < MAX_ROUNDS && r.crest_db > c.target_db + MET_DB) {
        if (!_round(x, std::sqrt(mean * std::pow(10.0, c.target_db / 10.0)), lines, s, r.crest_db, mean))
            break;
        ++r.iterations;
    }
    // The lines outside the band are the unclipped design's: the same power, over the new
    // total (Parseval: the lines' power is n times the samples').
    r.out_of_band_db = ratio_db(outside, mean * static_cast<double>(n) * static_cast<double>(n));
    return r;
}
