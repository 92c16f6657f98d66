#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "lib_fourier_transform.h"
#include "lib_signal_figures.h"

// Complex Gaussian noise: its power over the mean is exponential, so the level exceeded by
// a share p of the samples is 10 log10(-ln p) dB.
TEST(lib_signal_figures, gaussian_noise_ccdf_follows_the_exponential)
{
    std::mt19937 rng(42);
    std::normal_distribution<double> g;
    lib_iq_data_arr_t noise(2000000);
    for (auto& z : noise)
        z = {g(rng), g(rng)};
    const lib_signal_figures_t f = lib_signal_figures_t::compute(noise, {}, 1e6);
    ASSERT_TRUE(f.valid);
    for (int i = 0; i < 4; ++i) {
        const double want = 10.0 * std::log10(-std::log(lib_signal_figures_t::CCDF_SHARES[i]));
        EXPECT_NEAR(f.ccdf_db[i], want, i < 3 ? 0.1 : 0.3) << lib_signal_figures_t::CCDF_SHARES[i];
    }
    // The curve: the share at x dB is exp(-10^(x/10)), down to where too few samples remain.
    ASSERT_GT(f.ccdf_curve_pct.size(), 180u);  // beyond 9 dB (0.01 %)
    for (size_t k = 0; k < f.ccdf_curve_pct.size(); k += 10) {
        const double want = 100.0 * std::exp(-std::pow(10.0, k * lib_signal_figures_t::CCDF_CURVE_STEP_DB / 10));
        if (want < 0.01)
            break;
        EXPECT_NEAR(f.ccdf_curve_pct[k] / want, 1.0, 0.05) << k;
    }
    EXPECT_NEAR(f.ccdf_curve_pct.back(), 100.0 / noise.size(), 100.0 * 20 / noise.size());
}

TEST(lib_signal_figures, crest_factor_of_tones)
{
    const size_t n = 4096;
    for (int tones : {1, 2, 4, 8}) {
        lib_iq_data_arr_t x(n);
        for (size_t j = 0; j < n; ++j)
            for (int k = 1; k <= tones; ++k)  // equal phases: the tones line up once per period
                x[j] += std::polar(1.0, 2 * M_PI * (10.0 * k) * double(j) / n);
        const lib_signal_figures_t f = lib_signal_figures_t::compute(x, {}, 1.0);
        EXPECT_NEAR(f.crest_db, 10.0 * std::log10(tones), 1e-9) << tones;
        if (tones == 1) {  // every sample sits at the mean: the curve is one step of 100 %
            EXPECT_EQ(f.ccdf_curve_pct, std::vector<double>{100.0});
        }
    }
}

TEST(lib_signal_figures, occupied_bandwidth_of_a_flat_band)
{
    // 1 000 equal lines out of 4 096: 99 % of the power lies in 990 of them.
    lib_iq_data_arr_t spectrum(4096);
    for (size_t k = 1000; k < 2000; ++k)
        spectrum[k] = 1.0;
    // Whole lines: 0.5 % is five lines and a bit on each side, so lines 1005 to 1994 stay.
    EXPECT_DOUBLE_EQ(lib_signal_figures_t::occupied_bandwidth(spectrum, 4096.0), 990.0);
    // All the power in the first line or the last: one line wide, from either edge.
    for (const size_t at : {size_t(0), size_t(4095)}) {
        lib_iq_data_arr_t one(4096);
        one[at] = 1.0;
        EXPECT_DOUBLE_EQ(lib_signal_figures_t::occupied_bandwidth(one, 4096.0), 1.0) << at;
    }
}

TEST(lib_signal_figures, empty_silent_and_non_finite_waveforms_have_no_figures)
{
    const lib_iq_data_arr_t cases[] = {{}, lib_iq_data_arr_t(100), {{NAN, 0}, {1, 0}}, {{INFINITY, 1}}};
    for (const auto& x : cases) {
        const lib_signal_figures_t f = lib_signal_figures_t::compute(x, x, 1.0);
        EXPECT_FALSE(f.valid) << x.size();
        EXPECT_TRUE(f.ccdf_curve_pct.empty());
    }
    const lib_signal_figures_t one = lib_signal_figures_t::compute({{1, 0}}, {{1, 0}}, 1.0);
    EXPECT_TRUE(one.valid);
    EXPECT_TRUE(std::isnan(one.ccdf_db[0]));  // one sample cannot show a 10 % level
    EXPECT_EQ(one.crest_db, 0.0);
}

// The levels are exact order statistics, whether the rarest tenth lies above the mean
// (read from the top bins only) or reaches below it (every sample considered).
TEST(lib_signal_figures, levels_are_the_sorted_power_ratios_at_each_share)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> g;
    lib_iq_data_arr_t noise(50000), two_level(50000), tone(4096);
    for (auto& z : noise)
        z = {g(rng), g(rng)};
    for (size_t j = 0; j < two_level.size(); ++j)  // 5 % loud: the 10 % level is below the mean
        two_level[j] = j % 20 == 0 ? lib_cplx_t(10.0 + g(rng) * 0.01, 0) : lib_cplx_t(1.0 + g(rng) * 0.01, 0);
    for (size_t j = 0; j < tone.size(); ++j)
        tone[j] = std::polar(1.0, 0.3 * double(j));
    for (const auto* x : {&noise, &two_level, &tone}) {
        const lib_signal_figures_t f = lib_signal_figures_t::compute(*x, {}, 1.0);
        ASSERT_TRUE(f.valid);
        double sum = 0;
        for (const auto& z : *x)
            sum += std::norm(z);
        const double mean = sum / double(x->size());
        std::vector<double> sorted;
        for (const auto& z : *x)
            sorted.push_back(std::norm(z) / mean);
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 4; ++i) {
            const size_t above = size_t(std::floor(double(x->size()) * lib_signal_figures_t::CCDF_SHARES[i]));
            if (above < 1) {
                EXPECT_TRUE(std::isnan(f.ccdf_db[i]));
                continue;
            }
            EXPECT_EQ(f.ccdf_db[i], 10.0 * std::log10(sorted[sorted.size() - above - 1])) << x->size() << " " << i;
        }
    }
}
