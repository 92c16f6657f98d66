#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib_multitone_phase.h"
#include "lib_phase_descent.h"
#include "lib_test_access.h"

namespace {

// Crest factor (dB) of the period of unit lines at `bins` with `phases`, computed directly.
double direct_crest(size_t n, const std::vector<size_t>& bins, const std::vector<double>& phases)
{
    double peak = 0, sum = 0;
    for (size_t j = 0; j < n; ++j) {
        lib_cplx_t x(0, 0);
        for (size_t i = 0; i < bins.size(); ++i)
            x += std::polar(1.0, phases[i] + 2 * M_PI * double(bins[i]) * double(j) / double(n));
        peak = std::max(peak, std::norm(x));
        sum += std::norm(x);
    }
    return 10 * std::log10(peak * double(n) / sum);
}

}  // namespace

// The objective's gradient is what the line search trusts: it must match finite differences.
TEST(lib_phase_descent, gradient_matches_finite_differences)
{
    const size_t n = 256;
    const std::vector<size_t> bins = {3, 7, 8, 20, 41, 200, 250};  // uneven, both sides
    lib_iq_data_arr_t lines(n);
    lib_phase_descent_t d(lines, bins);
    std::vector<double> phases = {0.3, -1.2, 2.0, 0.7, 2.9, -0.4, 1.1}, gradient, unused;
    lib_test_access_t::set_stage(d, 16, 20.0);
    const double f = lib_test_access_t::evaluate(d, phases, gradient);
    for (size_t i = 0; i < bins.size(); ++i) {
        std::vector<double> up = phases, down = phases;
        const double h = 1e-6;
        up[i] += h;
        down[i] -= h;
        const double numeric = (lib_test_access_t::evaluate(d, up, unused) -
                                lib_test_access_t::evaluate(d, down, unused)) /
            (2 * h);
        EXPECT_NEAR(gradient[i], numeric, 1e-6 * std::max(1.0, std::abs(f))) << i;
    }
}

// It never leaves phases worse than it found them, the crest factor it reports is the
// period's, and it is the same every time.
TEST(lib_phase_descent, refines_to_a_reported_lower_crest)
{
    const size_t n = 512;
    std::vector<size_t> bins;
    for (size_t k = 1; k < 30; k += (k % 3 == 0 ? 2 : 1))  // uneven steps, both sides
        bins.push_back(k);
    for (size_t k = n - 25; k < n; k += 3)
        bins.push_back(k);
    std::vector<double> phases(bins.size());
    for (size_t i = 0; i < phases.size(); ++i)  // Newman's, as the plan starts
        phases[i] = M_PI * double(i * i) / double(phases.size());
    const double before = direct_crest(n, bins, phases);
    std::vector<double> again = phases;
    lib_iq_data_arr_t lines(n);
    const double crest = lib_phase_descent_t(lines, bins).refine(phases, lib_multitone_phase_t::ITERATIONS);
    EXPECT_NEAR(crest, direct_crest(n, bins, phases), 1e-9);
    EXPECT_LT(crest, before - 1.0);
    EXPECT_LT(crest, 3.0);
    lib_iq_data_arr_t more(n);
    lib_phase_descent_t(more, bins).refine(again, lib_multitone_phase_t::ITERATIONS);
    EXPECT_EQ(again, phases);
    // All phases equal is a stationary point of the objective (no slope to follow): what
    // round-off makes of it there is never worse than the start.
    std::vector<double> zero(bins.size(), 0.0);
    lib_iq_data_arr_t others(n);
    EXPECT_LE(lib_phase_descent_t(others, bins).refine(zero, lib_multitone_phase_t::ITERATIONS),
              direct_crest(n, bins, std::vector<double>(bins.size(), 0.0)) + 1e-9);
}
