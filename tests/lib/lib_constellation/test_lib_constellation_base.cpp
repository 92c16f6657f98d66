/*
 * Checks what the constellation mappers share through their base: judging a map, normalising it,
 * replacing points, mapping symbols, oversampling and choosing a type. A PSK object stands in
 * where an instance is needed; validity and normalisation are called as static functions. Refused
 * calls are checked twice, by the exact printed report and by the state the object or output keeps
 * afterwards.
 */
#include <gtest/gtest.h>

#include "lib_constellation_base.h"
#include "lib_constellation_psk.h"
#include "report_capture.h"

namespace {

const std::string VALIDITY = "lib_constellation_base_t::check_constellation_map_validity Report:\n";

// Nested braces cannot stand directly in a gtest macro argument, since the preprocessor splits at
// their commas; the parentheses of this call protect them.
lib_constellation_map_t map_of(std::initializer_list<std::pair<const uint32_t, lib_cplx_t>> entries)
{
    return lib_constellation_map_t(entries);
}

}  // namespace

TEST(lib_constellation_base, validity_codes_and_messages)
{
    struct row { lib_constellation_map_t map; int code; std::string message; };
    // A single point is valid, as 1 is a power of two, while an empty map is not. Keys must run
    // from 0 to size - 1, so 4 is refused among four points. Points 1e-13 apart count as equal and
    // points 2e-12 apart as different, so the tolerance lies between the two.
    const row rows[] = {
        {map_of({{0, {1, 0}}}), 0, ""},
        {{}, -1, VALIDITY + "The number of constellation symbols must be the power of 2.\nCurrent symbol number is 0."},
        {map_of({{0, {1, 0}}, {1, {2, 0}}, {2, {3, 0}}}), -1,
         VALIDITY + "The number of constellation symbols must be the power of 2.\nCurrent symbol number is 3."},
        {map_of({{0, {1, 0}}, {1, {2, 0}}, {2, {3, 0}}, {4, {4, 0}}}), -2,
         VALIDITY + "Error symbol definition: 4."},
        // Equal points 0 and 3 with two equal-magnitude points between them.
        {map_of({{0, {1, 1}}, {1, {-1, 1}}, {2, {1, -1}}, {3, {1, 1}}}), -4,
         VALIDITY + "Duplicate IQ value for different symbols!"},
        {map_of({{0, {1, 1}}, {1, {1 + 1e-13, 1}}}), -4, VALIDITY + "Duplicate IQ value for different symbols!"},
        {map_of({{0, {1, 1}}, {1, {1 + 2e-12, 1}}}), 0, ""},
    };
    for (const auto& r : rows) {
        // Starts at a value that no row expects, so a code that was never assigned cannot pass.
        int code = 1;
        EXPECT_EQ(capture_stdout([&] { code = lib_constellation_base_t::check_constellation_map_validity(r.map); }),
                  r.message);
        EXPECT_EQ(code, r.code);
    }
}

TEST(lib_constellation_base, normalisations)
{
    auto m = map_of({{0, {2, 0}}, {1, {0, 2}}});
    EXPECT_TRUE(lib_constellation_base_t::normalize(m));
    EXPECT_EQ(m, map_of({{0, {1, 0}}, {1, {0, 1}}}));

    // Divides by the largest magnitude, not by the RMS, and keeps the signs: -3 and 1.5 become -1
    // and 0.5.
    auto f = map_of({{0, {-3, 0}}, {1, {1.5, 0}}});
    EXPECT_TRUE(lib_constellation_base_t::normalize_to_max(f));
    EXPECT_EQ(f, map_of({{0, {-1, 0}}, {1, {0.5, 0}}}));

    lib_constellation_map_t empty;
    bool ok = true;
    EXPECT_EQ(capture_stdout([&] { ok = lib_constellation_base_t::normalize(empty); }),
              "lib_constellation_base_t::normalize Report: An EMPTY data map is to normalize!\n");
    EXPECT_FALSE(ok);
}

TEST(lib_constellation_base, replacing_points)
{
    lib_constellation_psk_t psk(3);
    psk.generate_default_constellation();
    const auto before = psk.get_constellation_map();

    bool ok = true;
    // An array replaces the points of the existing keys, so its length must match the four in the
    // map; a refused one changes nothing.
    EXPECT_EQ(capture_stdout([&] { ok = psk.set_constellation(lib_iq_data_arr_t(3, {1, 0}), false); }),
              "lib_constellation_base_t::set_constellation Report: Constellation IQ data array size NOT EQUAL!\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(psk.get_constellation_map(), before);

    EXPECT_EQ(capture_stdout([&] { ok = psk.set_constellation(9u, lib_cplx_t(1, 0), false); }),
              "lib_constellation_base_t::set_constellation Report: Symbol NOT FOUND!\n");
    EXPECT_FALSE(ok);

    // Without normalisation the point is stored exactly as given.
    EXPECT_TRUE(psk.set_constellation(2u, lib_cplx_t(5, 5), false));
    EXPECT_EQ(psk.get_constellation_map().at(2), lib_cplx_t(5, 5));

    // The array goes to the keys in ascending order, so key 1 gets (0, 2); dividing by the RMS of
    // 2 brings it to (0, 1).
    EXPECT_TRUE(psk.set_constellation(lib_iq_data_arr_t{{2, 0}, {0, 2}, {-2, 0}, {0, -2}}, true));
    EXPECT_NEAR(psk.get_constellation_map().at(1).imag(), 1.0, 1e-15);

    // An illegal map keeps the old one and the symbol count.
    const auto kept = psk.get_constellation_map();
    // The validity report has no newline at its end, so the report of the caller follows on the
    // same line.
    EXPECT_EQ(capture_stdout([&] { ok = psk.set_constellation(map_of({{0, {1, 0}}, {1, {1, 0}}}), false); }),
              VALIDITY + "Duplicate IQ value for different symbols!"
                         "lib_constellation_base_t::set_constellation Report: Constellation data Map is ILLEGAL!\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(psk.get_constellation_map(), kept);

    // Unlike an array, a whole map may change the number of symbols: four points become two, and
    // the bits per symbol follow.
    EXPECT_TRUE(psk.set_constellation(map_of({{0, {1, 0}}, {1, {-1, 0}}}), false));
    EXPECT_EQ(psk.get_symbol_number(), 2u);
    EXPECT_EQ(psk.get_bits_per_symbol(), 1u);

    // No default map has been generated here, so there are no keys for the array to fill.
    lib_constellation_psk_t fresh(3);
    EXPECT_EQ(capture_stdout([&] { ok = fresh.set_constellation(lib_iq_data_arr_t{{1, 0}}, false); }),
              "lib_constellation_base_t::set_constellation Report: Constellation IQ data array or Constellation Map is EMPTY!\n");
}

TEST(lib_constellation_base, mapping_and_oversampling)
{
    lib_constellation_psk_t psk(3);
    psk.generate_default_constellation();
    lib_iq_data_arr_t out;
    // Symbol 5 is not in the map: mapping stops there, the point of symbol 0 stays, and symbol 1
    // is not reached.
    EXPECT_EQ(capture_stdout([&] { psk.get_symbol_iq_data({0, 5, 1}, out); }),
              "lib_constellation_base_t::get_symbol_iq_data exception:map::at\n");
    ASSERT_EQ(out.size(), 1u);
    // Scaled by max|z| / full scale: unit-magnitude QPSK points become 1/0.8999...
    EXPECT_NEAR(std::abs(out[0]), 1.0 / LIB_FULL_SCALE, 1e-15);

    const lib_cplx_t a(1, 2), b(3, 4);
    psk.get_sampled_iq_data({a, b}, 3, out);
    // Each point is followed by ratio - 1 zeros.
    EXPECT_EQ(out, (lib_iq_data_arr_t{a, 0, 0, b, 0, 0}));
    EXPECT_EQ(capture_stdout([&] { psk.get_sampled_iq_data({a}, 0, out); }),
              "lib_constellation_base_t::get_sampled_iq_data Report: Oversample Rate must be positive!\n");
    EXPECT_TRUE(out.empty());
}

TEST(lib_constellation_base, type_selection)
{
    lib_constellation_psk_t psk(2);
    EXPECT_EQ(psk.get_symbol_number(), 2u);
    bool ok = true;
    EXPECT_EQ(capture_stdout([&] { ok = psk.set_constellation_type(7); }),
              "lib_constellation_base_t::set_constellation_type Report: constellation Type 7 Not supported!\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(psk.get_constellation_type(), 2u);
    // The symbol and bit counts follow the type at once, without generating a map; the refused
    // type 7 before this left type 2 in place.
    EXPECT_TRUE(psk.set_constellation_type(6));
    EXPECT_EQ(psk.get_symbol_number(), 16u);
    EXPECT_EQ(psk.get_bits_per_symbol(), 4u);
    psk.set_gray_code_enable(true);
    EXPECT_TRUE(psk.get_gray_code_enable());
    psk.clear_constellation();
    EXPECT_TRUE(psk.get_constellation_map().empty());
}
