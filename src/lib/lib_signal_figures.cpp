#include "lib_signal_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

constexpr double lib_signal_figures_t::CCDF_SHARES[4];
constexpr double lib_signal_figures_t::CCDF_CURVE_STEP_DB;

std::vector<double> lib_signal_figures_t::ccdf_curve(const std::vector<double>& ratios)
{
    // One pass: a histogram of the levels above the mean, then counts from the top down.
    // Levels within rounding of the mean count as the mean (a constant envelope is 100 % at 0 dB).
    constexpr double AT_MEAN = 1.0 - 1e-12;
    std::vector<size_t> bins;
    for (double r : ratios) {
        if (!(r >= AT_MEAN))
            continue;
        // Single precision is ample for 0.05 dB bins and takes half the time.
        const float level_db = 10.0f * std::log10(static_cast<float>(r));
        const size_t k = r > 1.0 ? static_cast<size_t>(level_db / static_cast<float>(CCDF_CURVE_STEP_DB)) : 0;
        if (k >= bins.size())
            bins.resize(k + 1, 0);
        ++bins[k];
    }
    std::vector<double> curve(bins.size());
    const double percent = 100.0 / static_cast<double>(ratios.size());
    size_t above = 0;
    for (size_t k = bins.size(); k-- > 0;) {
        above += bins[k];
        curve[k] = static_cast<double>(above) * percent;
    }
    return curve;
}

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

lib_signal_figures_t lib_signal_figures_t::compute(const lib_iq_data_arr_t& samples,
                                                   const lib_iq_data_arr_t& spectrum, double sample_rate)
{
    lib_signal_figures_t f;
    if (samples.empty())
        return f;
    std::vector<double> power;
    power.reserve(samples.size());
    double sum = 0.0, peak = 0.0;
    for (const auto& z : samples) {
        const double p = std::norm(z);
        if (!std::isfinite(p))
            return f;
        power.push_back(p);
        sum += p;
        peak = std::max(peak, p);
    }
    const double mean = sum / static_cast<double>(power.size());
    if (!(mean > 0))
        return f;  // silent: no ratio to the mean exists
    f.valid = true;
    f.rms = std::sqrt(mean);
    f.peak = std::sqrt(peak);
    f.crest_db = 10.0 * std::log10(peak / mean);
    for (double& p : power)
        p /= mean;
    f.ccdf_curve_pct = ccdf_curve(power);
    // Each level is one order statistic: select it within the part above the previous one
    // (each range a tenth of the last), never sorting.
    const size_t n = power.size();
    auto from = power.begin();
    for (int i = 0; i < 4; ++i) {
        const double above = std::floor(static_cast<double>(n) * CCDF_SHARES[i]);
        if (above < 1.0) {
            f.ccdf_db[i] = std::numeric_limits<double>::quiet_NaN();  // not one sample that rare
            continue;
        }
        const auto rank = power.begin() + static_cast<std::ptrdiff_t>(n - static_cast<size_t>(above) - 1);
        std::nth_element(from, rank, power.end());
        f.ccdf_db[i] = *rank > 0 ? 10.0 * std::log10(*rank) : -std::numeric_limits<double>::infinity();
        from = rank;
    }
    f.occupied_bandwidth_hz = occupied_bandwidth(spectrum, sample_rate);
    return f;
}
