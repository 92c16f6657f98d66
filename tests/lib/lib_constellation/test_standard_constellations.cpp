/*
 * Checks the default maps by numeric type and Gray flag. General rules come first (complete keys,
 * distinct points, unit mean power), then layouts are compared with literal coordinates, angles or
 * key tables. Geometric properties such as one-bit neighbours and empty corners cover the larger
 * QAM maps that have no table here. Most maps come from one generator function; the mapper classes
 * are used for refused point counts and for mapping symbols. The custom mapper, which has no
 * layout of its own, closes the set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lib_common.h"
#include "lib_constellation_apsk.h"
#include "lib_constellation_ask.h"
#include "lib_constellation_custom.h"
#include "lib_constellation_pr_ask.h"
#include "lib_constellation_psk.h"
#include "lib_constellation_qam.h"
#include "lib_modulation_apsk_qam.h"
#include "report_capture.h"

namespace {

// The map must not be empty, as the sum is divided by its size.
double mean_power(const lib_constellation_map_t& map)
{
    double p = 0;
    for (const auto& e : map)
        p += std::norm(e.second);
    return p / map.size();
}

// The ASSERT leaves only this helper, but it does so before at could throw on a missing key. The
// tolerance fits expected values written with six decimals.
void expect_point(const lib_constellation_map_t& map, uint32_t key, double i, double q)
{
    ASSERT_TRUE(map.count(key)) << key;
    EXPECT_NEAR(map.at(key).real(), i, 1e-6) << key;
    EXPECT_NEAR(map.at(key).imag(), q, 1e-6) << key;
}

// Angles from 0 up to 360. A tiny negative angle from rounding stays near 0 instead of becoming
// almost 360, which would fail a comparison with 0.
double deg(const lib_cplx_t& z)
{
    double a = std::atan2(z.imag(), z.real()) * 180 / M_PI;
    return a < -1e-9 ? a + 360 : a;
}

}  // namespace

TEST(standard_constellations, every_default_map_is_complete_distinct_and_unit_power)
{
    for (int type = 0; type <= 23; ++type) {
        for (bool gray : {false, true}) {
            lib_constellation_map_t map;
            // The capture swallows the report that type 1 prints when Gray is asked for.
            capture_stdout([&] { map = lib_modulation_apsk_qam_t::generate_default_constellation_map(type, gray); });
            // Types 9 and 11 hold twice as many points as they have symbols, because their phases
            // alternate between two sets.
            const size_t m = lib_common_t::get_constellation_point(type) * ((type == 9 || type == 11) ? 2 : 1);
            ASSERT_EQ(map.size(), m) << type;
            // Keys are unique and sorted, so m entries with first key 0 and last key m - 1 are
            // exactly 0 to m - 1.
            EXPECT_EQ(map.begin()->first, 0u);
            EXPECT_EQ(map.rbegin()->first, m - 1) << type;
            EXPECT_NEAR(mean_power(map), 1.0, 1e-12) << type;
            EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(lib_constellation_base_t::check_constellation_map_validity(map), 0); }), "")
                << type << " gray " << gray;
        }
    }
    // These types have no default map, and an empty one is the expected answer.
    for (int type = 24; type <= 28; ++type)
        EXPECT_TRUE(lib_modulation_apsk_qam_t::generate_default_constellation_map(type, false).empty());
}

TEST(standard_constellations, ask_and_pr_ask)
{
    for (bool gray : {false, true}) {
        const auto ask = lib_modulation_apsk_qam_t::generate_default_constellation_map(0, gray);
        // Amplitudes 1 and 2 divided by sqrt((1 + 4) / 2) = 1.581139.
        expect_point(ask, 0, 0.632456, 0);
        expect_point(ask, 1, 1.264911, 0);
    }
    lib_constellation_map_t pr;
    // The Gray request is reported, yet the natural map is still returned. Its amplitudes 0.1 and
    // 1 have an RMS of sqrt(0.505) = 0.710634, which gives 0.140720 and 1.407195.
    EXPECT_EQ(capture_stdout([&] { pr = lib_modulation_apsk_qam_t::generate_default_constellation_map(1, true); }),
              "lib_constellation_pr_ask_t::generate_default_pr_ask_constellation Report: PR-ASK with Gray Code is NOT supported!\n");
    expect_point(pr, 0, 0.140720, 0);
    expect_point(pr, 1, 1.407195, 0);

    lib_constellation_pr_ask_t obj(1);
    obj.generate_default_constellation();
    lib_iq_data_arr_t out;
    obj.get_symbol_iq_data({1, 1, 0, 0}, out);
    // Each point times the largest magnitude over the full-scale level.
    const double p1 = pr.at(1).real(), k = p1 * p1 / LIB_FULL_SCALE;
    const double p0 = pr.at(0).real() * p1 / LIB_FULL_SCALE;
    ASSERT_EQ(out.size(), 4u);
    // The sign alternates from one symbol to the next, whatever the symbol: 1, 1, 0, 0 comes out
    // as +, -, +, -.
    EXPECT_NEAR(out[0].real(), k, 1e-5);
    EXPECT_NEAR(out[1].real(), -k, 1e-5);
    EXPECT_NEAR(out[2].real(), p0, 1e-5);
    EXPECT_NEAR(out[3].real(), -p0, 1e-5);

    lib_constellation_map_t bad;
    EXPECT_EQ(capture_stdout([&] { EXPECT_FALSE(lib_constellation_ask_t::generate_default_ask_constellation(3, bad, false)); }),
              "lib_constellation_ask_t::generate_default_ask_constellation Report: Illegal Constellation Point!\n");
    EXPECT_TRUE(bad.empty());
    EXPECT_EQ(capture_stdout([&] { lib_constellation_pr_ask_t::generate_default_pr_ask_constellation(2, bad, false, 1.5); }),
              "lib_constellation_pr_ask_t::generate_default_pr_ask_constellation Report: Illegal modulation depth!\n");
}

TEST(standard_constellations, psk_layouts)
{
    const double a = 0.707107;
    // Both types have the same four corners, and Gray changes nothing: keys on adjacent corners
    // already differ in one bit.
    for (int type : {3, 15}) {
        for (bool gray : {false, true}) {
            const auto m = lib_modulation_apsk_qam_t::generate_default_constellation_map(type, gray);
            expect_point(m, 0, -a, a);
            expect_point(m, 1, a, a);
            expect_point(m, 2, -a, -a);
            expect_point(m, 3, a, -a);
        }
    }
    const auto bpsk = lib_modulation_apsk_qam_t::generate_default_constellation_map(2, false);
    expect_point(bpsk, 0, -1, 0);
    expect_point(bpsk, 1, 1, 0);

    const auto psk8 = lib_modulation_apsk_qam_t::generate_default_constellation_map(5, true);
    // Position i holds key i ^ (i >> 1); position 4, at 180 degrees, holds 4 ^ 2 = 6.
    const uint32_t order[] = {0, 1, 3, 2, 6, 7, 5, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(deg(psk8.at(order[i])), 45.0 * i, 1e-9) << i;
    const auto psk16 = lib_modulation_apsk_qam_t::generate_default_constellation_map(6, false);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(deg(psk16.at(i)), 22.5 * i, 1e-9) << i;
}

TEST(standard_constellations, qam_tables)
{
    // Rows from the top (largest Q), columns from the left; -1 is an empty corner.
    struct table { int type; bool gray; int cols; std::vector<int> keys; };
    const table tables[] = {
        {16, false, 4, {0, 1, 2, 3, 4, 5, 6, 7}},
        {16, true, 4, {0, 1, 3, 2, 4, 5, 7, 6}},
        {17, false, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {17, true, 4, {0, 1, 3, 2, 4, 5, 7, 6, 12, 13, 15, 14, 8, 9, 11, 10}},
        {18, false, 6, {-1, 9, 15, 21, 27, -1, 3, 8, 14, 20, 26, 31, 2, 7, 13, 19, 25, 30,
                        1, 6, 12, 18, 24, 29, 0, 5, 11, 17, 23, 28, -1, 4, 10, 16, 22, -1}},
        {18, true, 6, {-1, 0, 1, 17, 16, -1, 4, 12, 8, 24, 28, 20, 5, 13, 9, 25, 29, 21,
                       7, 15, 11, 27, 31, 23, 6, 14, 10, 26, 30, 22, -1, 2, 3, 19, 18, -1}},
    };
    for (const auto& t : tables) {
        const auto map = lib_modulation_apsk_qam_t::generate_default_constellation_map(t.type, t.gray);
        const int rows = static_cast<int>(t.keys.size()) / t.cols;
        // Unnormalised grid: I = col - (cols-1)/2, Q = (rows-1)/2 - row; scale from one point.
        const lib_cplx_t ref = map.at(static_cast<uint32_t>(t.keys[t.cols + 1]));
        const double scale = ref.real() / (1 - (t.cols - 1) / 2.0);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < t.cols; ++c) {
                const int key = t.keys[r * t.cols + c];
                if (key < 0)
                    continue;
                // With 16 points the scale is 0.632456, so Gray key 12 in row 2, column 0 is
                // expected at -1.5 and -0.5 times that: (-0.948683, -0.316228).
                expect_point(map, key, scale * (c - (t.cols - 1) / 2.0), scale * ((rows - 1) / 2.0 - r));
            }
        }
    }
    // The loop above takes its scale from the map under test, so it cannot notice a wrong overall
    // size; these literal coordinates can.
    const auto qam16 = lib_modulation_apsk_qam_t::generate_default_constellation_map(17, true);
    expect_point(qam16, 12, -0.948683, -0.316228);
    expect_point(qam16, 10, 0.948683, -0.948683);
    const auto qam8 = lib_modulation_apsk_qam_t::generate_default_constellation_map(16, false);
    expect_point(qam8, 0, -1.224745, 0.408248);
}

TEST(standard_constellations, square_qam_gray_neighbours_differ_in_one_bit)
{
    for (int type : {15, 17, 19, 21, 23}) {
        const auto map = lib_modulation_apsk_qam_t::generate_default_constellation_map(type, true);
        const double step = std::abs(map.at(0).real() - map.at(1).real());  // keys 0, 1 are neighbours
        size_t pairs = 0;
        for (const auto& a : map) {
            for (const auto& b : map) {
                const lib_cplx_t d = a.second - b.second;
                // Neighbours are one step apart on one axis and level on the other. A point
                // compared with itself differs by zero on both, so it is not counted.
                const bool neighbour = (std::fabs(std::fabs(d.real()) - step) < 1e-9 && std::fabs(d.imag()) < 1e-9) ||
                                       (std::fabs(std::fabs(d.imag()) - step) < 1e-9 && std::fabs(d.real()) < 1e-9);
                if (!neighbour)
                    continue;
                ++pairs;
                EXPECT_EQ(__builtin_popcount(a.first ^ b.first), 1) << type << ": " << a.first << " " << b.first;
            }
        }
        const size_t n = static_cast<size_t>(std::sqrt(double(map.size())));
        // Without this count, a wrong step could match no pairs and the bit check would pass
        // without testing anything. For 16 points, n = 4 and 48 pairs are expected.
        EXPECT_EQ(pairs, 4 * n * (n - 1)) << type;  // both directions of every edge
    }
}

TEST(standard_constellations, cross_qam_leaves_the_corners_empty)
{
    for (int type : {18, 20, 22}) {
        for (bool gray : {false, true}) {
            const auto map = lib_modulation_apsk_qam_t::generate_default_constellation_map(type, gray);
            // The largest |I| and |Q| give the outline of the map. They must be known before the
            // second loop, which looks for a point that reaches both, that is, a corner.
            double max_i = 0, max_q = 0;
            for (const auto& e : map) {
                max_i = std::max(max_i, std::fabs(e.second.real()));
                max_q = std::max(max_q, std::fabs(e.second.imag()));
            }
            for (const auto& e : map)
                EXPECT_FALSE(std::fabs(std::fabs(e.second.real()) - max_i) < 1e-9 &&
                             std::fabs(std::fabs(e.second.imag()) - max_q) < 1e-9)
                    << type << " key " << e.first;
        }
    }
}

TEST(standard_constellations, apsk_rings)
{
    const auto a16 = lib_modulation_apsk_qam_t::generate_default_constellation_map(13, false);
    // The mean power of 4 points at radius 1 and 12 at 2.84 is (4 + 12 * 8.0656) / 16 = 6.2992, so
    // the inner ring shrinks to 1 / 2.50982 = 0.398435 and the outer to 2.84 times that.
    EXPECT_NEAR(std::abs(a16.at(12)), 0.398435, 1e-6);
    EXPECT_NEAR(std::abs(a16.at(0)), 1.131555, 1e-6);
    const auto a32 = lib_modulation_apsk_qam_t::generate_default_constellation_map(14, true);
    // The third ring at 5.27 raises the mean power to 17.036, and the inner radius becomes 1 /
    // 4.12747 = 0.242279. Keys 17, 0 and 8 are each the first point of their ring.
    EXPECT_NEAR(std::abs(a32.at(17)), 0.242279, 1e-6);
    EXPECT_NEAR(deg(a32.at(17)), 45.0, 1e-9);
    EXPECT_NEAR(std::abs(a32.at(0)), 0.688072, 1e-6);
    EXPECT_NEAR(std::abs(a32.at(8)), 1.276810, 1e-6);
    EXPECT_NEAR(deg(a32.at(8)), 22.5, 1e-9);

    lib_constellation_map_t bad;
    // Each generator accepts a fixed set of point counts and returns false for others, even for a
    // power of two such as 64 here.
    EXPECT_EQ(capture_stdout([&] { EXPECT_FALSE(lib_constellation_apsk_t::generate_default_apsk_constellation(64, bad, false)); }),
              "lib_constellation_apsk_t::generate_default_apsk_constellation Report: Illegal Constellation Point!\n");
    EXPECT_EQ(capture_stdout([&] { EXPECT_FALSE(lib_constellation_qam_t::generate_default_qam_constellation(12, bad, false)); }),
              "lib_constellation_qam_t::generate_default_qam_constellation Report: Illegal Constellation Point!\n");
    EXPECT_EQ(capture_stdout([&] { EXPECT_FALSE(lib_constellation_psk_t::generate_default_psk_constellation(6, bad, false)); }),
              "lib_constellation_psk_t::generate_default_psk_constellation Report: Illegal Constellation Point!\n");
}

TEST(standard_constellations, custom_maps_only_valid_maps)
{
    lib_constellation_custom_t custom;
    // Starts with a point in it, so the check below proves that the refused call empties the
    // array.
    lib_iq_data_arr_t out = {{1, 1}};
    EXPECT_EQ(capture_stdout([&] { custom.get_symbol_iq_data({0}, out); }),
              "lib_constellation_base_t::check_constellation_map_validity Report:\n"
              "The number of constellation symbols must be the power of 2.\nCurrent symbol number is 0."
              "lib_constellation_custom_t::get_symbol_iq_data Report: Try to generate IQ signal with illegal custom constellation!\n");
    EXPECT_TRUE(out.empty());

    lib_constellation_map_t user;
    for (uint32_t k = 0; k < 8; ++k)
        user[k] = lib_cplx_t(k + 1.0, -double(k));
    EXPECT_TRUE(custom.set_constellation(user, false));
    EXPECT_EQ(custom.get_bits_per_symbol(), 3u);
    // Generating the default succeeds but leaves the user's map as it is, so the same call
    // sequence works for custom maps too.
    EXPECT_TRUE(custom.generate_default_constellation());
    EXPECT_EQ(custom.get_constellation_map(), user);
    custom.get_symbol_iq_data({7, 0}, out);
    ASSERT_EQ(out.size(), 2u);
    // Dividing by s equals multiplying by the largest magnitude over full scale. The result must
    // match exactly, so the expected value is written as a division by this quotient.
    const double s = LIB_FULL_SCALE / std::abs(user.at(7));
    EXPECT_EQ(out[0], user.at(7) / s);
}
