/*
 * Pins the output of the differential PSK, OQPSK, MSK and FSK mappers: phase sequences,
 * oversampled arrays, frequency tables and the reports printed for refused input. The phase checks
 * prepare a mapper and map symbols through one helper, then compare the points in degrees through
 * another. For refused input, capture_stdout takes the printed text, and the output array is often
 * checked for what the failed call left in it. The last test drives three mappers through their
 * common base and compares reads in pieces with the full array.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lib_constellation_dpsk.h"
#include "lib_constellation_fsk.h"
#include "lib_constellation_hdpsk.h"
#include "lib_constellation_msk.h"
#include "lib_constellation_oqpsk.h"
#include "lib_constellation_psk.h"
#include "report_capture.h"

namespace {

// Also checks that each point lies on the unit circle. Adding 720 before fmod makes the remainder
// positive: -45 becomes 675 and then 315.
std::vector<double> phases_deg(const lib_iq_data_arr_t& points)
{
    std::vector<double> out;
    for (const auto& z : points) {
        EXPECT_NEAR(std::abs(z), 1.0, 1e-12);
        double a = std::atan2(z.imag(), z.real()) * 180 / M_PI;
        out.push_back(std::fmod(a + 720.0, 360.0));
    }
    return out;
}

// The Gray setting comes before the generation so that the new map follows it. A mapper can be
// reused: the second sequence on pi4 below does not continue from the phase where the first ended.
template <typename T>
lib_iq_data_arr_t map_symbols(T& obj, bool gray, const lib_symbol_arr_t& symbols)
{
    obj.set_gray_code_enable(gray);
    obj.generate_default_constellation();
    lib_iq_data_arr_t out;
    obj.get_symbol_iq_data(symbols, out);
    return out;
}

void expect_phases(const lib_iq_data_arr_t& points, const std::vector<double>& expect)
{
    const auto got = phases_deg(points);
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expect[i], 1e-9) << i;
}

}  // namespace

TEST(differential_mappers, phase_sequences)
{
    lib_constellation_dpsk_t dqpsk(8);
    // The first symbol gives 45 degrees; each later symbol s turns the phase by s * 90: +90 to
    // 135, +180 to 315, +270 to 225.
    expect_phases(map_symbols(dqpsk, false, {1, 1, 2, 3}), {45, 135, 315, 225});

    lib_constellation_hdpsk_t pi4(9);
    EXPECT_EQ(pi4.get_symbol_number(), 4u);
    // The first symbol s lies at s * 45 degrees and later ones turn by (2s + 1) * 45. So 3, 3
    // gives 135, then 135 + 315 = 450, which is 90.
    expect_phases(map_symbols(pi4, false, {0, 0, 0}), {0, 45, 90});
    expect_phases(map_symbols(pi4, false, {3, 3}), {135, 90});
    EXPECT_EQ(pi4.get_constellation_map().size(), 8u);

    lib_constellation_hdpsk_t pi8(11);
    // The same rule with steps of 22.5 degrees: symbol 1 turns by 3 * 22.5 = 67.5, and symbol 7 by
    // 337.5, which ends at 45.
    expect_phases(map_symbols(pi8, false, {0, 1, 7}), {0, 67.5, 45});

    lib_constellation_dpsk_t d8(10);
    // Gray coding shows in the first symbol: key 2 is the fourth point, at 135 degrees. The later
    // 1 and 2 turn by the plain 45 and 90.
    expect_phases(map_symbols(d8, true, {2, 1, 2}), {135, 180, 270});

    lib_constellation_dpsk_t dbpsk(7);
    lib_iq_data_arr_t out;
    EXPECT_EQ(capture_stdout([&] { out = map_symbols(dbpsk, false, {}); }),
              "lib_constellation_dpsk_t::get_symbol_iq_data Report: Symbol array is empty!\n");
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(capture_stdout([&] { out = map_symbols(dbpsk, false, {5, 1}); }),
              "\x1b[0;31mget_symbol_iq_datamap::at\x1b[0m\n");
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(capture_stdout([&] { out = map_symbols(pi4, false, {}); }),
              "lib_constellation_dpsk_t::get_symbol_iq_data Report: Symbol array is empty!\n");
}

TEST(differential_mappers, oqpsk_offsets_q_by_half_a_symbol)
{
    lib_constellation_oqpsk_t oqpsk(4);
    const lib_cplx_t p(1, 2), q(3, 4);
    lib_iq_data_arr_t out;
    oqpsk.get_sampled_iq_data({p, q}, 4, out);
    EXPECT_EQ(out, (lib_iq_data_arr_t{{1, 0}, 0, {0, 2}, 0, {3, 0}, 0, {0, 4}, 0}));
    for (uint32_t ratio : {3u, 0u}) {
        EXPECT_EQ(capture_stdout([&] { oqpsk.get_sampled_iq_data({p}, ratio, out); }),
                  "lib_constellation_oqpsk_t::get_sampled_iq_data Report: Oversampling Ratio must be positive and even! "
                  "But current value = " + std::to_string(ratio) + "\n");
        EXPECT_TRUE(out.empty());
    }
    EXPECT_FALSE(oqpsk.is_constellation_type_supported(3));
    EXPECT_EQ(oqpsk.get_symbol_number(), 4u);
}

TEST(differential_mappers, msk_holds_each_value)
{
    lib_constellation_msk_t msk(25);
    lib_iq_data_arr_t out;
    msk.get_sampled_iq_data({{-1, 0}, {1, 0}}, 3, out);
    // Each value is repeated for the whole symbol, not followed by zeros.
    EXPECT_EQ(out, (lib_iq_data_arr_t{-1, -1, -1, 1, 1, 1}));
    EXPECT_EQ(capture_stdout([&] { msk.get_sampled_iq_data({{1, 0}}, 0, out); }),
              "lib_constellation_msk_t::get_sampled_iq_data Report: Oversample Rate must be positive!\n");
    EXPECT_TRUE(out.empty());
}

TEST(differential_mappers, fsk_frequency_tables)
{
    struct row { uint32_t m; bool gray; std::vector<double> values; };
    std::vector<double> fsk16(16), fsk16_gray(16);
    // Symbols 0 to 7 rise from -1 to -1/15, and s + 8 has the opposite frequency of s: symbol 1 is
    // -13/15 and symbol 9 is 13/15.
    for (int s = 0; s < 16; ++s)
        fsk16[s] = s < 8 ? (2.0 * s - 15) / 15 : (31.0 - 2 * s) / 15;
    // Gray: symbols from lowest to highest frequency, the k-th at (2k - 15) / 15.
    const int gray_order[] = {0, 1, 3, 2, 6, 7, 5, 4, 8, 9, 11, 10, 14, 15, 13, 12};
    for (int k = 0; k < 16; ++k)
        fsk16_gray[gray_order[k]] = (2.0 * k - 15) / 15;
    // 16FSK with Gray follows the same rule as the others; check it against its own listed order.
    const row rows[] = {
        {2, false, {-1, 1}},
        {2, true, {-1, 1}},
        {4, false, {-1, -1.0 / 3, 1, 1.0 / 3}},
        {4, true, {-1, -1.0 / 3, 1.0 / 3, 1}},
        {8, false, {-1, -5.0 / 7, -3.0 / 7, -1.0 / 7, 1, 5.0 / 7, 3.0 / 7, 1.0 / 7}},
        {8, true, {-1, -5.0 / 7, -1.0 / 7, -3.0 / 7, 1.0 / 7, 3.0 / 7, 1, 5.0 / 7}},
        {16, false, fsk16},
    };
    for (const auto& r : rows) {
        lib_constellation_map_t map;
        ASSERT_TRUE(lib_constellation_fsk_t::generate_default_fsk_constellation(r.m, map, r.gray));
        ASSERT_EQ(map.size(), r.m);
        for (uint32_t s = 0; s < r.m; ++s) {
            EXPECT_NEAR(map.at(s).real(), r.values[s], 1e-15) << r.m << " gray " << r.gray << " s " << s;
            EXPECT_EQ(map.at(s).imag(), 0.0);
        }
    }
    lib_constellation_map_t g16;
    lib_constellation_fsk_t::generate_default_fsk_constellation(16, g16, true);
    // Sorting by frequency turns the map into a list of symbols from lowest to highest, which can
    // be compared with the listed order directly.
    std::vector<std::pair<double, uint32_t>> by_freq;
    for (const auto& e : g16)
        by_freq.emplace_back(e.second.real(), e.first);
    std::sort(by_freq.begin(), by_freq.end());
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(by_freq[k].second, uint32_t(gray_order[k])) << k;

    lib_constellation_map_t bad;
    EXPECT_EQ(capture_stdout([&] { EXPECT_FALSE(lib_constellation_fsk_t::generate_default_fsk_constellation(6, bad, false)); }),
              "lib_constellation_ask_t::generate_default_fsk_constellation Report: Illegal Constellation Point!\n");

    lib_constellation_fsk_t fsk(26);
    lib_iq_data_arr_t out;
    fsk.generate_default_constellation();
    fsk.get_symbol_iq_data({2, 0}, out);
    EXPECT_EQ(out, (lib_iq_data_arr_t{1, -1}));
    // Mapping stops at the unknown symbol 9 and keeps what came before it, so one point remains.
    EXPECT_EQ(capture_stdout([&] { fsk.get_symbol_iq_data({1, 9, 0}, out); }),
              "\x1b[0;31mget_symbol_iq_datamap::at\x1b[0m\n");
    EXPECT_EQ(out.size(), 1u);
}

// The filter reads the oversampled points in pieces of any length from any offset: every
// piece must equal that part of the whole array.
TEST(sampled_reading, pieces_equal_the_whole_array)
{
    lib_constellation_psk_t psk(3);
    lib_constellation_oqpsk_t oqpsk;
    lib_constellation_msk_t msk;
    lib_iq_data_arr_t points;
    for (int k = 0; k < 37; ++k)
        points.emplace_back(std::cos(k * 0.7), std::sin(k * 1.3));
    // Even, because the OQPSK mapper refuses odd ratios.
    const uint32_t ratio = 6;
    for (lib_constellation_base_t* c : {static_cast<lib_constellation_base_t*>(&psk),
                                        static_cast<lib_constellation_base_t*>(&oqpsk),
                                        static_cast<lib_constellation_base_t*>(&msk)}) {
        lib_iq_data_arr_t whole;
        c->get_sampled_iq_data(points, ratio, whole);
        ASSERT_EQ(whole.size(), points.size() * ratio);
        ASSERT_TRUE(c->check_sampling(ratio));
        // Lengths below, equal to and above the ratio of 6, and one spanning many symbols. Those
        // that are not multiples of 6 make later pieces start inside a symbol. The whole is 37 * 6
        // = 222 samples, so with 64 the last piece is cut to 30.
        for (size_t piece : {1, 5, 6, 7, 64}) {
            lib_iq_data_arr_t read(whole.size());
            for (size_t j = 0; j < whole.size(); j += piece)
                c->read_sampled(points, ratio, j, std::min(piece, whole.size() - j), read.data() + j);
            EXPECT_EQ(read, whole) << "piece " << piece;
        }
    }
}
