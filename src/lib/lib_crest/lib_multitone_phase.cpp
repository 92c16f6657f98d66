#include "lib_multitone_phase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib_phase_descent.h"
#include "lib_random.h"

namespace {

constexpr double PI = 3.141592653589793238462643383279502884;
// The occupied lines in frequency order, from the most negative.
std::vector<size_t> occupied(const lib_iq_data_arr_t& lines)
{
    const size_t n = lines.size();
    std::vector<size_t> bins;
    for (size_t k = n / 2; k < n; ++k)
        if (std::norm(lines[k]) > 0)
            bins.push_back(k);
    for (size_t k = 0; k < n / 2; ++k)
        if (std::norm(lines[k]) > 0)
            bins.push_back(k);
    return bins;
}

}  // namespace

void lib_multitone_phase_t::apply(int plan, lib_iq_data_arr_t& lines)
{
    if (plan != ZERO && plan != NEWMAN && plan != LOW_CREST)
        return;
    const std::vector<size_t> bins = occupied(lines);
    const double count = static_cast<double>(bins.size());
    for (size_t i = 0; i < bins.size(); ++i) {
        const double k = static_cast<double>(i);
        const double phi = plan == ZERO ? 0.0 : std::fmod(PI * k * k / count, 2 * PI);
        lines[bins[i]] = std::polar(1.0, phi);
    }
    if (plan == LOW_CREST && bins.size() > 2)
        _low_crest(lines, bins);
}

double lib_multitone_phase_t::crest_db(const lib_iq_data_arr_t& x)
{
    double peak = 0, mean = 0;
    for (const auto& z : x) {
        peak = std::max(peak, std::norm(z));
        mean += std::norm(z);
    }
    mean /= static_cast<double>(std::max<size_t>(x.size(), 1));
    return mean > 0 ? 10 * std::log10(peak / mean) : 0.0;
}

void lib_multitone_phase_t::_low_crest(lib_iq_data_arr_t& lines, const std::vector<size_t>& bins)
{
    const size_t n = lines.size();
    // About the same work at every period length: where the period is short, more starts
    // and more steps from each (as many more of each, the square root of the spare work).
    const double spare = static_cast<double>(WORK_BUDGET) / static_cast<double>(n);
    const int starts = std::clamp(static_cast<int>(std::lround(std::sqrt(spare))), 1, MAX_STARTS);
    const int steps = std::clamp(static_cast<int>(std::lround(ITERATIONS * spare / starts)), 2, MAX_ITERATIONS);
    std::vector<double> phases(bins.size()), best;
    for (size_t i = 0; i < bins.size(); ++i)
        phases[i] = std::arg(lines[bins[i]]);  // Newman's, the first start
    lib_phase_descent_t descent(lines, bins);
    double best_crest = INFINITY;
    lib_random_t random(STARTS_SEED);  // fixed: the plan is the same every time
    for (int start = 0; start < starts; ++start) {
        if (start > 0)  // then seeded random ones
            for (auto& p : phases)
                p = 2 * PI * random.uniform();
        const double crest = descent.refine(phases, steps);
        if (crest < best_crest) {
            best_crest = crest;
            best = phases;
        }
    }
    for (size_t i = 0; i < bins.size(); ++i)
        lines[bins[i]] = std::polar(1.0, best[i]);
}
