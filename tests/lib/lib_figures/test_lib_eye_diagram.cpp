// Eye diagrams as density images, against waveforms whose eye is known.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "lib_eye_diagram.h"
#include "lib_iq_waveform.h"
#include "lib_modulation/loopback_receiver.h"
#include "report_capture.h"
#include "test_signals.h"

namespace {

uint64_t total(const std::vector<uint32_t>& counts)
{
    return std::accumulate(counts.begin(), counts.end(), uint64_t{0});
}

// Rows of one column that hold any count.
std::vector<uint32_t> rows_hit(const lib_eye_diagram_t& eye, const std::vector<uint32_t>& counts, uint32_t column)
{
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < eye.height; ++r)
        if (counts[static_cast<size_t>(r) * eye.width + column] > 0)
            rows.push_back(r);
    return rows;
}

}  // namespace

// Raised Cosine is free of interference at the symbol instants: there the QPSK eye is wide
// open, I and Q take only their two levels; between the instants the traces cross zero.
TEST(lib_eye_diagram, raised_cosine_qpsk_eye_is_open_at_both_instants)
{
    const auto c = test_signals::design(PLIB_CONST_QPSK, PLIB_FILTER_RAISED_COSINE, 0.35, loopback::RATIO, 2000);
    lib_iq_waveform_t wave;
    capture_stdout([&] {
        ASSERT_TRUE(wave.set_modulation_config(c));
        wave.generate();
    });
    const auto& x = wave.get_iq_data();
    const lib_eye_diagram_t eye = lib_eye_diagram_t::compute(x, loopback::RATIO);
    ASSERT_FALSE(eye.empty());
    ASSERT_EQ(eye.width % (2 * loopback::RATIO), 0u);
    const uint64_t steps = uint64_t{eye.width / (2 * loopback::RATIO)} * x.size();
    EXPECT_EQ(total(eye.i_counts), steps);  // every sample drawn once, with its interpolation
    EXPECT_EQ(total(eye.q_counts), steps);
    const uint32_t middle_row = eye.height / 2;
    for (uint32_t column : {eye.width / 4, 3 * eye.width / 4}) {
        for (const auto* counts : {&eye.i_counts, &eye.q_counts}) {
            const auto rows = rows_hit(eye, *counts, column);
            ASSERT_FALSE(rows.empty());
            // Two tight levels, mirror images about the middle, far from it.
            EXPECT_NEAR(double(rows.front() + rows.back()), eye.height - 1.0, 2.0) << column;
            for (uint32_t r : rows)
                EXPECT_GT(std::abs(int(r) - int(middle_row)), int(eye.height) / 8) << column << " row " << r;
            const uint32_t spread = 2;
            EXPECT_LE(rows.size(), 2 * (spread + 1)) << column;
        }
    }
    // Half a symbol from an instant, traces pass through zero.
    EXPECT_FALSE(rows_hit(eye, eye.i_counts, eye.width / 2).empty());
    EXPECT_GT(eye.i_counts[static_cast<size_t>(middle_row) * eye.width + eye.width / 2], 0u);

    // The waveform loops, so where it starts is arbitrary: started an even number of
    // symbols later (the eye spans two), it draws the same eye, the trace from its last
    // sample running on into its first.
    for (const size_t symbols : {size_t(2), size_t(778)}) {
        lib_iq_data_arr_t later(x);
        std::rotate(later.begin(), later.begin() + static_cast<long>(symbols * loopback::RATIO), later.end());
        const lib_eye_diagram_t again = lib_eye_diagram_t::compute(later, loopback::RATIO);
        EXPECT_EQ(again.v_min, eye.v_min);
        EXPECT_EQ(again.i_counts, eye.i_counts) << symbols;
        EXPECT_EQ(again.q_counts, eye.q_counts) << symbols;
    }
}

TEST(lib_eye_diagram, long_waveforms_keep_every_sample_with_fewer_columns)
{
    const uint32_t sps = 32;
    lib_iq_data_arr_t x(3200000);
    for (size_t j = 0; j < x.size(); ++j)
        x[j] = {(j / sps) % 2 ? 1.0 : -1.0, 0.5};
    const lib_eye_diagram_t eye = lib_eye_diagram_t::compute(x, sps);
    ASSERT_FALSE(eye.empty());
    const uint64_t sub = eye.width / (2 * sps);
    EXPECT_GE(sub, 1u);
    EXPECT_LE(sub * x.size(), lib_eye_diagram_t::STEP_BUDGET);
    EXPECT_EQ(total(eye.i_counts), sub * x.size());
    // Q is constant: one row holds everything.
    const uint32_t q_row = static_cast<uint32_t>((eye.v_max - 0.5) / (eye.v_max - eye.v_min) * (eye.height - 1) + 0.5);
    uint64_t in_row = 0;
    for (uint32_t col = 0; col < eye.width; ++col)
        in_row += eye.q_counts[static_cast<size_t>(q_row) * eye.width + col];
    EXPECT_EQ(in_row, sub * x.size());
}

TEST(lib_eye_diagram, nothing_to_draw_gives_an_empty_eye)
{
    const lib_iq_data_arr_t cases[] = {{}, {{1, 0}}, lib_iq_data_arr_t(64), {{NAN, 0}, {1, 1}, {1, 0}, {0, 1}}};
    for (const auto& x : cases)
        EXPECT_TRUE(lib_eye_diagram_t::compute(x, 2).empty()) << x.size();
    EXPECT_TRUE(lib_eye_diagram_t::compute({{1, 0}, {0, 1}}, 0).empty());
}
