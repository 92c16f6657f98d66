#include "lib_multitone_phase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib_fourier_transform.h"
#include "lib_random.h"

namespace {

constexpr double PI = 3.141592653589793238462643383279502884;
// Peaks above this many times the RMS magnitude are clipped in each round (3 dB).
const double CLIP = 1.4142135623730951;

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
    const unsigned n = static_cast<unsigned>(lines.size());
    // Short periods (few lines, where a start matters most) try more starts.
    const int rounds = ROUNDS;
    const int starts = n <= SHORT_PERIOD ? STARTS : 1;
    lib_iq_data_arr_t best = lines, start = lines, x, spectrum;
    double best_crest = INFINITY;
    lib_random_t random(STARTS_SEED);  // fixed: the plan is the same every time
    for (int s = 0; s < starts; ++s) {
        lib_iq_data_arr_t trial = start;
        for (int round = 0; round <= rounds; ++round) {
            lib_fourier_transform_t::ifft(trial, x, n);
            const double crest = crest_db(x);
            if (crest < best_crest) {
                best_crest = crest;
                best = trial;
            }
            if (round == rounds)
                break;
            const double clip = CLIP;
            double mean = 0;
            for (const auto& z : x)
                mean += std::norm(z);
            const double limit = clip * std::sqrt(mean / n);
            for (auto& z : x)
                if (std::abs(z) > limit)
                    z *= limit / std::abs(z);
            lib_fourier_transform_t::fft(x, spectrum, n);
            for (size_t b : bins)
                if (std::norm(spectrum[b]) > 0)
                    trial[b] = spectrum[b] / std::abs(spectrum[b]);
        }
        // The next start: random phases from the fixed seed.
        for (size_t b : bins)
            start[b] = std::polar(1.0, 2 * PI * random.uniform());
    }
    lines = best;
}
