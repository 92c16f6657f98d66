#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

#include "lib_band_kernel.h"
#include "lib_crest_reduction.h"
#include "lib_design_evm.h"
#include "lib_fft_any_length.h"
#include "lib_iq_waveform.h"
#include "test_signals.h"
#include "lib_test_access.h"

namespace {

struct outcome_t {
    lib_iq_data_arr_t samples;
    lib_crest_result_t crest;
    double evm_pct = 0.0;
};

outcome_t generate(int32_t type, plib_filter_type_t filter, double alpha, bool reduce, double target,
                   uint32_t symbols = 4000, uint32_t ratio = 4)
{
    lib_modulation_config_t c = test_signals::design(type, filter, alpha, ratio, symbols);
    c.data_source_type = 2;  // PN15: enough symbols for every point of 1024QAM
    c.impairments.crest.enable = reduce;
    c.impairments.crest.target_db = target;
    lib_iq_waveform_t w;
    EXPECT_TRUE(w.set_modulation_config(c));
    w.generate_samples();
    const lib_design_evm_t evm = lib_design_evm_t::of_design(w.current());
    return {w.get_iq_data(), w.impairments_result().crest, evm.valid ? evm.rms_percent : -1.0};
}

double crest_db(const lib_iq_data_arr_t& x)
{
    return lib_test_access_t::crest_db(x);
}

// Lines of x (unshifted) whose distance from 0 Hz is above half_band, each over the RMS line.
std::vector<double> outside_lines(const lib_iq_data_arr_t& x, size_t half_band)
{
    const size_t n = x.size();
    lib_iq_data_arr_t lines(n);
    lib_fft_any_length_t::forward(x.data(), n, 1.0, lines.data());
    double total = 0.0;
    for (const auto& z : lines)
        total += std::norm(z);
    std::vector<double> out;
    for (size_t k = 0; k < n; ++k)
        if (std::min(k, n - k) > half_band)
            out.push_back(std::abs(lines[k]) / std::sqrt(total / static_cast<double>(n)));
    return out;
}

}  // namespace

TEST(lib_crest_reduction, reaches_each_target_at_a_growing_cost)
{
    // Root Cosine 0.22 at four samples a symbol, as engineers play QAM near full power, and
    // at 32, where the band is a small part of the sample rate.
    struct row_t { int32_t type; uint32_t ratio; };
    for (const row_t row : {row_t{PLIB_CONST_QPSK, 4}, row_t{PLIB_CONST_16QAM, 4}, row_t{PLIB_CONST_64QAM, 4},
                            row_t{PLIB_CONST_256QAM, 4}, row_t{PLIB_CONST_1024QAM, 4}, row_t{PLIB_CONST_64QAM, 32}}) {
        const int32_t type = row.type;
        const outcome_t clean = generate(type, PLIB_FILTER_ROOT_COSINE, 0.22, false, 0, 4000, row.ratio);
        double last_evm = clean.evm_pct;
        for (double target : {5.0, 4.5, 4.0}) {
            const outcome_t r = generate(type, PLIB_FILTER_ROOT_COSINE, 0.22, true, target, 4000, row.ratio);
            EXPECT_LE(r.crest.iterations, 6) << type << " " << target;  // a pulse a peak: few rounds
            ASSERT_TRUE(r.crest.applied) << type << " " << target;
            EXPECT_NEAR(r.crest.unclipped_crest_db, crest_db(clean.samples), 1e-9);
            EXPECT_LE(std::abs(crest_db(r.samples) - target), 0.1) << type << " " << target;
            EXPECT_NEAR(r.crest.crest_db, crest_db(r.samples), 1e-9);  // the figure is the file's
            EXPECT_GT(r.evm_pct, last_evm) << type << " " << target;
            last_evm = r.evm_pct;
            std::cout << type << " x" << row.ratio << " target " << target << ": " << crest_db(r.samples)
                      << " dB after " << r.crest.iterations << " rounds, EVM "
                      << r.evm_pct << " %\n";
        }
    }
}

TEST(lib_crest_reduction, leaves_the_spectrum_outside_the_band_as_it_was)
{
    // Outside (1 + alpha) * symbol rate the lines are the unclipped design's, scaled with it;
    // for a Gaussian filter the band is where the design holds 99.99 % of its power. A
    // thousand symbols take the windowed pulses (lines outside the band 150 dB down), a hundred and twenty
    // are too short for them and take pulses made by transforms (those lines exactly zero).
    for (const plib_filter_type_t filter : {PLIB_FILTER_ROOT_COSINE, PLIB_FILTER_GAUSSIAN})
        for (const auto& [symbols, target] : {std::pair<uint32_t, double>{1000, 4.5}, {120, 3.0}}) {
            const outcome_t clean = generate(PLIB_CONST_64QAM, filter, 0.3, false, 0, symbols);
            const outcome_t r = generate(PLIB_CONST_64QAM, filter, 0.3, true, target, symbols);
            ASSERT_TRUE(r.crest.applied) << symbols;
            EXPECT_LE(std::abs(crest_db(r.samples) - target), 0.1) << symbols;
            const size_t n = r.samples.size();
            const size_t half =
                static_cast<size_t>(std::llround(r.crest.band_hz / 2 / (4e4 / static_cast<double>(n))));
            EXPECT_EQ(lib_band_kernel_t(half, n).empty(), symbols == 120);
            if (filter == PLIB_FILTER_ROOT_COSINE)
                EXPECT_EQ(half, static_cast<size_t>(1.3 * 10000 / 2 / (4e4 / n)));
            else
                EXPECT_GT(half, 0u);
            const std::vector<double> before = outside_lines(clean.samples, half);
            const std::vector<double> after = outside_lines(r.samples, half);
            ASSERT_EQ(before.size(), after.size());
            ASSERT_FALSE(before.empty());
            // Over the RMS line, which the clipping lowers a little: no line rises by more.
            const double rise = std::pow(10.0, 0.5 / 20.0);
            for (size_t k = 0; k < before.size(); ++k)
                ASSERT_LE(after[k], before[k] * rise + 1e-12) << filter << " " << symbols << " line " << k;
            EXPECT_LE(r.crest.out_of_band_db, r.crest.unclipped_out_of_band_db + 0.5);
        }
}

TEST(lib_crest_reduction, met_target_or_off_leaves_every_bit_and_runs_repeat)
{
    const outcome_t clean = generate(PLIB_CONST_16QAM, PLIB_FILTER_ROOT_COSINE, 0.35, false, 0, 1000);
    const outcome_t met = generate(PLIB_CONST_16QAM, PLIB_FILTER_ROOT_COSINE, 0.35, true, 20.0, 1000);
    EXPECT_FALSE(met.crest.applied);
    EXPECT_EQ(met.samples, clean.samples);
    EXPECT_EQ(met.crest.iterations, 0);
    const outcome_t a = generate(PLIB_CONST_16QAM, PLIB_FILTER_ROOT_COSINE, 0.35, true, 4.5, 1000);
    const outcome_t b = generate(PLIB_CONST_16QAM, PLIB_FILTER_ROOT_COSINE, 0.35, true, 4.5, 1000);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, clean.samples);
}

TEST(lib_crest_reduction, band_holding_counts_lines_from_zero_outwards)
{
    // Unshifted: lines 0, 1 and n-1 are within one line of 0 Hz.
    lib_iq_data_arr_t lines(16, {0, 0});
    lines[0] = {1, 0};
    lines[1] = {1, 0};
    lines[15] = {1, 0};
    lines[5] = {0.1, 0};  // a hundredth of the power of the others
    EXPECT_EQ(lib_crest_reduction_t::band_holding(lines, 0.9999), 5u);
    EXPECT_EQ(lib_crest_reduction_t::band_holding(lines, 0.99), 1u);
}

TEST(lib_crest_reduction, peaks_at_the_seam_of_the_loop_come_down_too)
{
    // The waveform loops: its last sample's neighbour is its first. Its highest peak is put
    // on each end in turn, and a value larger than any sample waits just past the end (in
    // the array's spare capacity), where a look past the last sample would find it.
    const outcome_t design = generate(PLIB_CONST_QPSK, PLIB_FILTER_ROOT_COSINE, 0.35, false, 0.0, 1000);
    const size_t n = design.samples.size();
    size_t top = 0;
    for (size_t j = 0; j < n; ++j)
        if (std::norm(design.samples[j]) > std::norm(design.samples[top]))
            top = j;
    for (const size_t at : {n - 1, size_t(0)}) {
        lib_iq_data_arr_t x(design.samples);
        std::rotate(x.begin(), x.begin() + static_cast<long>((top + n - at) % n), x.end());
        ASSERT_EQ(std::norm(x[at]), std::norm(design.samples[top]));
        x.push_back({100.0, 100.0});
        x.pop_back();
        EXPECT_TRUE(lib_test_access_t::is_peak(x, at, std::norm(x[at]))) << at;
        lib_crest_config_t c;
        c.enable = true;
        c.target_db = 3.0;
        const lib_crest_result_t r = lib_crest_reduction_t::apply(x, c, 1.0);
        EXPECT_LE(crest_db(x), 3.0 + 0.05) << at;
        EXPECT_NEAR(r.crest_db, crest_db(x), 1e-9) << at;
    }
}
