#include "lib_multitone_phase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib_fft_any_length.h"
#include "lib_random.h"

namespace {

constexpr double PI = 3.141592653589793238462643383279502884;
// The clipping level over the RMS of each start in turn: 2 dB suits most grids; uneven
// double-sided ones land lower from one of the others.
const double CLIP_DB[3] = {2.0, 1.5, 1.0};
// A start ends early once its crest factor has not come down by STALL_DB in STALL_ROUNDS.
constexpr int STALL_ROUNDS = 12;
constexpr double STALL_DB = 0.005;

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
    // The same work at every period length: more starts where the period is short.
    const int starts = static_cast<int>(std::clamp<size_t>(ROUND_BUDGET / (n * ROUNDS), 1, MAX_STARTS));
    // The rounds run on the conjugate: x = conj(n ifft(lines)) is one forward transform of
    // conj(lines), and the lines of the clipped signal are conj(s[n - k]) of s = fft(x).
    std::vector<lib_cplx_t> phase(bins.size()), best(bins.size());
    for (size_t i = 0; i < bins.size(); ++i)
        phase[i] = best[i] = std::conj(lines[bins[i]]);
    lib_iq_data_arr_t a(n, lib_cplx_t(0.0, 0.0)), x(n), s(n);
    double best_crest = INFINITY;
    lib_random_t random(STARTS_SEED);  // fixed: the plan is the same every time
    for (int start = 0; start < starts; ++start) {
        if (start > 0)  // Newman's phases first, then seeded random ones
            for (auto& p : phase)
                p = std::polar(1.0, 2 * PI * random.uniform());
        const double limit_over_rms = std::pow(10.0, CLIP_DB[start % 3] / 20.0);
        double start_best = INFINITY;
        int last_gain = 0;
        for (int round = 0; round <= ROUNDS && round - last_gain <= STALL_ROUNDS; ++round) {
            for (size_t i = 0; i < bins.size(); ++i)
                a[bins[i]] = phase[i];
            lib_fft_any_length_t::forward(a.data(), n, 1.0, x.data());
            double mean = 0, peak = 0;
            for (const auto& z : x) {
                const double p = std::norm(z);
                mean += p;
                peak = std::max(peak, p);
            }
            mean /= static_cast<double>(n);
            const double crest = 10 * std::log10(peak / mean);
            if (crest < best_crest) {
                best_crest = crest;
                best = phase;
            }
            if (crest < start_best - STALL_DB) {  // still coming down
                start_best = crest;
                last_gain = round;
            }
            if (round == ROUNDS)
                break;
            const double limit2 = limit_over_rms * limit_over_rms * mean;
            for (auto& z : x) {
                const double p = std::norm(z);
                if (p > limit2)
                    z *= std::sqrt(limit2 / p);
            }
            lib_fft_any_length_t::forward(x.data(), n, 1.0, s.data());
            for (size_t i = 0; i < bins.size(); ++i) {
                const lib_cplx_t v = s[(n - bins[i]) % n];
                if (std::norm(v) > 0)
                    phase[i] = v / std::abs(v);
            }
        }
    }
    for (size_t i = 0; i < bins.size(); ++i)
        lines[bins[i]] = std::conj(best[i]);
}
