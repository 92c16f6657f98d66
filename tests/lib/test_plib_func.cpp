/*
 * Pins the conversions of plib_func_t, and the RMS of plib_t, by fixed inputs and expected
 * results. Where a call may print a complaint, it runs inside capture_stdout, so both the returned
 * value and the printed text are compared. An empty expected report means the call must stay
 * silent. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "plib.h"
#include "plib_func.h"
#include "report_capture.h"

TEST(plib_func, translations_follow_the_tables)
{
    // The report is compared whole, line break included, so rewording a message in the library
    // fails its row.
    struct row { int32_t in; int32_t out; const char* report; };
    // The translation is not one-to-one: 4 becomes 9, while 5, 6 and 7 all become 10, so the input
    // code cannot be recovered from the result.
    const row data_source[] = {{0, 0, ""}, {3, 3, ""}, {4, 9, ""}, {5, 10, ""}, {6, 10, ""}, {7, 10, ""}};
    for (const auto& r : data_source)
        EXPECT_EQ(plib_func_t::transfer_data_source_type(r.in), r.out) << r.in;

    // Code 30 moves down to 29, while 29 itself is refused. A refused code returns 0, which is
    // also the proper result for input 0, so only the report tells the two apart.
    const row constellation[] = {
        {0, 0, ""}, {28, 28, ""}, {30, 29, ""},
        {29, 0, "plib_func_t::transfer_constellation_type Report: Unexpected Constellation Type!\n"},
        {-1, 0, "plib_func_t::transfer_constellation_type Report: Unexpected Constellation Type!\n"},
        {31, 0, "plib_func_t::transfer_constellation_type Report: Unexpected Constellation Type!\n"},
    };
    for (const auto& r : constellation) {
        // No row expects -5, so a result that was never assigned cannot pass for a right one.
        int32_t got = -5;
        EXPECT_EQ(capture_stdout([&] { got = plib_func_t::transfer_constellation_type(r.in); }), r.report);
        EXPECT_EQ(got, r.out) << r.in;
    }

    // The same kind of gap as above: 3 becomes 2, and an incoming 2 is refused.
    const row modulator[] = {
        {0, 0, ""}, {1, 1, ""}, {3, 2, ""},
        {2, 0, "plib_func_t::transfer_modulator_type Report: Unexpected Modulator Type!\n"},
        {4, 0, "plib_func_t::transfer_modulator_type Report: Unexpected Modulator Type!\n"},
    };
    for (const auto& r : modulator) {
        int32_t got = -5;
        EXPECT_EQ(capture_stdout([&] { got = plib_func_t::transfer_modulator_type(r.in); }), r.report);
        EXPECT_EQ(got, r.out) << r.in;
    }

    // The pairs sit on both sides of each family boundary: 23 and 24, 28 and 29, 29 and 30. A code
    // past the last type, such as 40, still counts as family 3.
    const std::pair<int32_t, int32_t> family[] = {{0, 0}, {23, 0}, {24, 1}, {28, 1}, {29, 2}, {30, 3}, {40, 3}};
    for (const auto& [in, out] : family)
        EXPECT_EQ(plib_func_t::get_modulator_type(in), out) << in;
}

TEST(plib_func, name_tables_and_reverse_lookup)
{
    // Names go by the code before translation: PRBS31 is found under 4, not under the 9 that
    // transfer_data_source_type turns it into.
    EXPECT_EQ(plib_func_t::get_data_source_name(4), "PRBS31");
    EXPECT_EQ(plib_func_t::get_data_source_name(6), "CUSTOM");
    EXPECT_EQ(plib_func_t::get_constellation_name(9), "PI/4-DQPSK");
    EXPECT_EQ(plib_func_t::get_constellation_name(29), "Multitone2");
    // The list holds 30 names, so 29 is its last index; one past it gives an empty string instead
    // of failing.
    EXPECT_EQ(plib_func_t::get_constellation_name(30), "");
    EXPECT_EQ(plib_func_t::get_filter_name(2), "Root Cosine");
    EXPECT_EQ(plib_func_t::get_filter_name(9), "");
    EXPECT_EQ(plib_func_t::constellation_type_names().size(), 30u);

    // One variable serves all lookups, so each successful one has to overwrite the value left
    // before it: 23, then 4, then 5.
    int32_t value = -1;
    EXPECT_TRUE(plib_func_t::find_constellation_value("1024QAM", value));
    EXPECT_EQ(value, 23);
    EXPECT_FALSE(plib_func_t::find_constellation_value("1024qam", value));  // case-sensitive
    EXPECT_TRUE(plib_func_t::find_filter_value("Half Sine", value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(plib_func_t::find_data_source_value("USER", value));
    EXPECT_EQ(value, 5);
}

TEST(plib_func, bit_strings_count_every_non_zero_character_as_one)
{
    // Nothing is skipped: five characters give five bits, with the letter and the blank as ones. A
    // trailing line break therefore adds a bit, as the next case shows.
    EXPECT_EQ(plib_func_t::bit_string_to_arr("0a1 0"), (lib_bit_arr_t{0, 1, 1, 1, 0}));
    EXPECT_EQ(plib_func_t::bit_string_to_arr("01\n"), (lib_bit_arr_t{0, 1, 1}));
    EXPECT_TRUE(plib_func_t::bit_string_to_arr("").empty());
}

TEST(plib_func, number_conversions_never_throw)
{
    struct row { const char* text; int base; int expect; const char* report; };
    // The calls pass 9 as the fallback, and no row that parses expects 9. Leading blanks and
    // trailing text are accepted, so " -7x" gives -7, while 99999999999 exceeds a 32-bit int and
    // falls back.
    const row ints[] = {
        {"42", 10, 42, ""},
        {" -7x", 10, -7, ""},
        {"ff", 16, 255, ""},
        {"abc", 10, 9, "[stoi] catch => Invalid_argument (abc)\n"},
        {"", 10, 9, "[stoi] catch => Invalid_argument ()\n"},
        {"99999999999", 10, 9, "[stoi] catch => Out of range (99999999999)\n"},
    };
    for (const auto& r : ints) {
        int got = 0;
        EXPECT_EQ(capture_stdout([&] { got = plib_func_t::to_int(r.text, 9, r.base); }), r.report);
        EXPECT_EQ(got, r.expect) << r.text;
    }

    double d = 0;
    EXPECT_EQ(capture_stdout([&] { d = plib_func_t::to_double("2.5e3", 1.0); }), "");
    EXPECT_EQ(d, 2500.0);
    EXPECT_EQ(capture_stdout([&] { d = plib_func_t::to_double("x", 1.5); }),
              "[stod] catch => Invalid_argument (x)\n");
    EXPECT_EQ(d, 1.5);
    // 1e999 is beyond the largest double, about 1.8e308, so the fallback 1.5 comes back rather
    // than infinity.
    EXPECT_EQ(capture_stdout([&] { d = plib_func_t::to_double("1e999", 1.5); }),
              "[stod] catch => Out of range (1e999)\n");
    EXPECT_EQ(d, 1.5);
}

TEST(plib_func, parse_complex_forms)
{
    struct row { const char* text; lib_cplx_t expect; const char* report; };
    // In "1e-3+2.5j" the first minus belongs to the exponent, so the parts must be split at the
    // plus. Text that cannot be parsed gives zero and one report quoting the whole input.
    const row rows[] = {
        {"0.5,-2", {0.5, -2}, ""},
        {"0.5,", {0.5, 0}, ""},
        {"3-4j", {3, -4}, ""},
        {"3+4j", {3, 4}, ""},
        {"1e-3+2.5j", {1e-3, 2.5}, ""},
        {"-2j", {0, -2}, ""},
        {"+2j", {0, 2}, ""},
        {"7", {7, 0}, ""},
        {"-0.25", {-0.25, 0}, ""},
        {"hello", {0, 0}, "[stod] catch => Invalid_argument (hello)\n"},
        {"j", {0, 0}, "[stod] catch => Invalid_argument (j)\n"},
    };
    for (const auto& r : rows) {
        lib_cplx_t got;
        EXPECT_EQ(capture_stdout([&] { got = plib_func_t::parse_complex(r.text); }), r.report) << r.text;
        EXPECT_EQ(got, r.expect) << r.text;
    }
}

TEST(plib_func, complex_and_map_text_round_trip)
{
    EXPECT_EQ(plib_func_t::complex_to_string({1, 0}), "1+0j");
    EXPECT_EQ(plib_func_t::complex_to_string({-1, -0.5}), "-1-0.5j");
    // Six significant digits are kept, and a negative zero imaginary part is written as +0j, never
    // as -0j.
    EXPECT_EQ(plib_func_t::complex_to_string({0.123456789, -0.0}), "0.123457+0j");
    EXPECT_EQ(plib_func_t::complex_to_string({1e-7, 2}), "1e-07+2j");

    const lib_constellation_map_t simple = {{0, {1, 0}}, {1, {-1, 0}}};
    EXPECT_EQ(plib_func_t::constellation_map_to_string(simple), "0,1+0j,1,-1+0j");
    EXPECT_EQ(plib_func_t::constellation_map_to_string({}), "");

    // The round trip is exact only because these values fit in six significant digits; 0.123456789
    // would come back as 0.123457 and compare unequal.
    const lib_constellation_map_t map = {{0, {0.707107, -0.707107}}, {1, {-1.5, 0.25}}, {7, {0, -3}}};
    EXPECT_EQ(plib_func_t::string_to_constellation_map(plib_func_t::constellation_map_to_string(map)), map);

    const lib_constellation_map_t skipped = {{0, {1, 0}}, {1, {-1, -1}}};
    // The empty piece between the two commas is dropped before indices and points are paired, so
    // the 1 after it is still read as an index.
    EXPECT_EQ(plib_func_t::string_to_constellation_map("0,1+0j,,1,-1-1j"), skipped);
    EXPECT_EQ(plib_func_t::string_to_constellation_map("0,1+0j,0,2+0j,5"),
              (lib_constellation_map_t{{0, {2, 0}}}));  // later point wins, odd piece ignored
    EXPECT_TRUE(plib_func_t::string_to_constellation_map("3").empty());
}

TEST(plib, rms_of_complex_array)
{
    // The squared magnitudes are 25 and 0, their mean over two samples is 12.5, and the root of
    // that is expected.
    EXPECT_DOUBLE_EQ(plib_t::get_cplx_arr_rms({{3, 4}, {0, 0}}), std::sqrt(12.5));
    // Starting from 1 shows that the zero for an empty array comes from the call.
    double r = 1;
    EXPECT_EQ(capture_stdout([&] { r = plib_t::get_cplx_arr_rms({}); }),
              "plib_t::get_cplx_arr_rms Report: Empty data array to rms calculation!\n");
    EXPECT_EQ(r, 0.0);
}
