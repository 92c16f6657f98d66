#include "lib_signal_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

constexpr double lib_signal_figures_t::CCDF_SHARES[4];
constexpr double lib_signal_figures_t::CCDF_CURVE_STEP_DB;

namespace {

// Counts from the top down, as percentages of n.
std::vector<double> curve_of(const std::vector<size_t>& bins, size_t n)
{
    std::vector<double> curve(bins.size());
    const double percent = 100.0 / static_cast<double>(n);
    size_t above = 0;
    for (size_t k = bins.size(); k-- > 0;) {
        above += bins[k];
        curve[k] = static_cast<double>(above) * percent;
    }
    return curve;
}

}  // namespace

double lib_signal_figures_t::occupied_bandwidth(const lib_iq_data_arr_t& spectrum, double sample_rate)
{
    const size_t n = spectrum.size();
    if (n == 0 || !(sample_rate > 0))
        return 0.0;
    double total = 0.0;
    for (const auto& z : spectrum)
        total += std::norm(z);
    if (!(total > 0))
        return 0.0;
    // Leave 0.5 % of the power out on each side, counting whole lines from either edge.
    const double tail = 0.005 * total;
    size_t lo = 0, hi = n - 1;
    for (double below = std::norm(spectrum[0]); below <= tail && lo + 1 < n;)
        below += std::norm(spectrum[++lo]);
    for (double above = std::norm(spectrum[n - 1]); above <= tail && hi > 0;)
        above += std::norm(spectrum[--hi]);
    return hi >= lo ? static_cast<double>(hi - lo + 1) * sample_rate / static_cast<double>(n) : 0.0;
}

std::vector<double> lib_signal_figures_t::ccdf_curve(const lib_iq_data_arr_t& samples, double mean_power)
{
    if (samples.empty() || !(mean_power > 0))
        return {};
    return curve_of(lib_ccdf_bins_t::count(samples, mean_power), samples.size());
}

lib_signal_figures_t lib_signal_figures_t::compute(const lib_iq_data_arr_t& samples,
                                                   const lib_iq_data_arr_t& spectrum, double sample_rate)
{
    lib_signal_figures_t f = of_samples(samples);
    if (f.valid)
        f.occupied_bandwidth_hz = occupied_bandwidth(spectrum, sample_rate);
    return f;
}

lib_signal_figures_t lib_signal_figures_t::of_samples(const lib_iq_data_arr_t& samples)
{
    lib_signal_figures_t f;
    if (samples.empty())
        return f;
    double sum = 0.0, peak = 0.0;
    for (const auto& z : samples) {
        const double p = std::norm(z);
        if (!std::isfinite(p))
            return f;
        sum += p;
        peak = std::max(peak, p);
    }
    const size_t n = samples.size();
    const double mean = sum / static_cast<double>(n);
    if (!(mean > 0))
        return f;  // silent: no ratio to the mean exists
    f.valid = true;
    f.rms = std::sqrt(mean);
    f.peak = std::sqrt(peak);
    f.crest_db = 10.0 * std::log10(peak / mean);
    const std::vector<size_t> bins = lib_ccdf_bins_t::count(samples, mean);
    f.ccdf_curve_pct = curve_of(bins, n);
    // The levels are order statistics among the rarest tenth: keep only the samples of the
    // top bins that hold that tenth (all of them when it reaches below the mean).
    const size_t rarest = static_cast<size_t>(std::floor(static_cast<double>(n) * CCDF_SHARES[0]));
    long first_bin = -1;
    size_t kept = n;  // the samples of those bins
    for (size_t k = bins.size(), count = 0; k-- > 0;) {
        count += bins[k];
        if (count > rarest) {
            first_bin = static_cast<long>(k);
            kept = count;
            break;
        }
    }
    // Ratios a hundredth of a decibel below the first bin's edge cannot reach it (the
    // binning's rounding is far smaller): only the rest need their bin worked out again.
    const double surely_below =
        first_bin > 0 ? std::pow(10.0, (static_cast<double>(first_bin) * CCDF_CURVE_STEP_DB - 0.01) / 10.0) : 0.0;
    std::vector<double> top;
    top.reserve(kept);  // one allocation, no copies as it grows
    for (const auto& z : samples) {
        const double r = std::norm(z) / mean;
        if (first_bin < 0 || (r >= surely_below && lib_ccdf_bins_t::bin(r) >= first_bin))
            top.push_back(r);
    }
    // Each level is one order statistic: select it within the part above the previous one
    // (each range a tenth of the last), never sorting.
    auto from = top.begin();
    for (int i = 0; i < 4; ++i) {
        const double above = std::floor(static_cast<double>(n) * CCDF_SHARES[i]);
        if (above < 1.0) {
            f.ccdf_db[i] = std::numeric_limits<double>::quiet_NaN();  // not one sample that rare
            continue;
        }
        const auto rank = top.begin() + static_cast<std::ptrdiff_t>(top.size() - static_cast<size_t>(above) - 1);
        std::nth_element(from, rank, top.end());
        f.ccdf_db[i] = *rank > 0 ? 10.0 * std::log10(*rank) : -std::numeric_limits<double>::infinity();
        from = rank;
    }
    return f;
}
