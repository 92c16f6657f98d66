/*
 * Checks the bit generators and the packing of their bits into symbols. The generators are tested
 * by length, number of ones and the recurrence that ties each bit to earlier ones, so most of the
 * sequence needs no stored copy. The packing tests set source, bits per symbol and symbol count on
 * an object, call generate_symbol_arr and then read the result. Bad input is checked by the exact
 * text printed and by what is left in the output array. Steps that are not public are reached
 * through lib_test_access_t.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "lib_prbs_code.h"
#include "lib_symbol_data.h"
#include "report_capture.h"
#include "lib_test_access.h"

namespace {

// Stops at the end of a short array, so a sequence that is too short fails the comparison rather
// than being read past its end.
std::string first_bits(const lib_bit_arr_t& bits, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n && i < bits.size(); ++i)
        s += char('0' + bits[i]);
    return s;
}

// The start value sets the type of the running sum, so it is counted in size_t and not in the
// narrow type of a bit.
size_t ones(const lib_bit_arr_t& bits) { return std::accumulate(bits.begin(), bits.end(), size_t(0)); }

}  // namespace

TEST(lib_symbol_data, pn_sequences)
{
    struct row { int32_t code; size_t length; size_t ones; std::string head; };
    // A full period of an N-bit register has 2^(N-1) ones: 64 of 127 and 256 of 511. The two
    // longer codes are cut at 16384 bits, so their counts do not follow that rule.
    const row rows[] = {
        {0, 127, 64, "11111110000001000001100001010001"},
        {1, 511, 256, "11111111100000111101111100010111"},
        // What the register gives (the 1 after the zeros comes 14 bits after the ones).
        {2, 16384, 8117, "111111111111111" "0000000000000010"},
        {3, 16384, 8192, std::string(23, '1') + std::string(9, '0')},
    };
    for (const auto& r : rows) {
        // Starts with old content, so the length check fails if the generator appends instead of
        // replacing.
        lib_bit_arr_t bits = {1, 1, 1};
        lib_symbol_data_t::generate_pn_data(bits, r.code);
        EXPECT_EQ(bits.size(), r.length) << r.code;
        EXPECT_EQ(ones(bits), r.ones) << r.code;
        EXPECT_EQ(first_bits(bits, r.head.size()), r.head) << r.code;
    }

    // PN7 and PN9 are whole periods: the register is back at its seed, so the next period
    // starts again with the same bits.
    uint32_t seed = 0, mask = 0;
    // Bit t-1 of the mask stands for tap t: 0x110 sets bits 8 and 4 for taps 9 and 5, and 0x60
    // sets bits 6 and 5 for taps 7 and 6.
    lib_test_access_t::pn_seed_mask(9, seed, mask);
    EXPECT_EQ(seed, 31u);
    EXPECT_EQ(mask, 0x110u);
    lib_test_access_t::pn_seed_mask(7, seed, mask);
    EXPECT_EQ(seed, 63u);
    EXPECT_EQ(mask, 0x60u);
    lib_test_access_t::pn_seed_mask(23, seed, mask);
    EXPECT_EQ(mask, (1u << 22) | (1u << 17));

    // Code 4 selects no PN sequence: the old bit is cleared without a report. An illegal register
    // length, in contrast, is reported and yields a single 0.
    lib_bit_arr_t bits = {1};
    EXPECT_EQ(capture_stdout([&] { lib_symbol_data_t::generate_pn_data(bits, 4); }), "");
    EXPECT_TRUE(bits.empty());
    EXPECT_EQ(capture_stdout([&] { lib_test_access_t::pn_sequence(8, bits); }),
              "lib_symbol_data_t::_get_pn_default_seed_mask Report: Illegal PN code bitNum : 8\n");
    EXPECT_EQ(bits, lib_bit_arr_t{0});
}

TEST(lib_prbs_code, every_code_follows_its_recurrence)
{
    struct row { int32_t code; unsigned length; size_t a; size_t b; size_t count; };
    // Each bit is the XOR of the bits a and b places before it, with b the register length. The
    // count is 2^length - 1, capped at 16384, so length 11 gives 2047 and length 15 is cut.
    const row rows[] = {
        {4, 7, 3, 7, 127}, {5, 9, 5, 9, 511}, {6, 11, 2, 11, 2047},
        {7, 15, 1, 15, 16384}, {8, 23, 18, 23, 16384}, {9, 31, 28, 31, 16384},
    };
    for (const auto& r : rows) {
        lib_bit_arr_t bits;
        lib_prbs_code_t::generate_prbs_data(bits, r.code);
        ASSERT_EQ(bits.size(), r.count) << r.code;
        // An all-zero sequence would satisfy the recurrence too, as 0 = 0 XOR 0, so the start has
        // to be checked separately.
        EXPECT_GT(ones(lib_bit_arr_t(bits.begin(), bits.begin() + r.length)), 0u) << "start all zero";
        size_t broken = 0;
        for (size_t m = r.length; m < bits.size(); ++m)
            broken += bits[m] != (bits[m - r.a] ^ bits[m - r.b]);
        EXPECT_EQ(broken, 0u) << r.code;
    }
    lib_bit_arr_t period;
    lib_prbs_code_t::generate_prbs_data(period, 4);
    EXPECT_EQ(ones(period), 64u);  // one whole period of a maximal-length sequence
}

TEST(lib_prbs_code, unsupported_lengths_and_codes)
{
    // The lengths no code selects still have feedback taps.
    for (unsigned length : {3u, 5u, 13u, 20u}) {
        lib_bit_arr_t bits;
        EXPECT_EQ(capture_stdout([&] { lib_test_access_t::prbs_sequence(bits, length); }), "");
        // Lengths 3, 5 and 13 give whole periods of 7, 31 and 8191 bits; length 20 reaches the
        // cap.
        EXPECT_EQ(bits.size(), std::min<size_t>((size_t(1) << length) - 1, 16384));
    }
    lib_bit_arr_t bits;
    EXPECT_EQ(capture_stdout([&] { lib_prbs_code_t::generate_prbs_data(bits, 3); }),
              "lib_prbs_code_t::generate_prbs_data Report: Error PRBS Type!\n");
    EXPECT_TRUE(bits.empty());
    // Set to 1 first, so the final 0 must have come from the call.
    uint8_t f = 1;
    EXPECT_EQ(capture_stdout([&] { f = lib_test_access_t::next_prbs_bit(lib_bit_arr_t(4, 1)); }),
              "lib_prbs_code_t::_calc_next_bit_by_prbs Report: Register length = 4 is NOT supported!\n");
    EXPECT_EQ(f, 0);
}

TEST(lib_symbol_data, packing_wraps_across_the_bit_array)
{
    lib_symbol_data_t data;
    data.set_data_source_type(10);
    data.set_bit_arr({1, 0, 1, 1, 0});
    data.set_bits_per_symbol(3);
    data.set_symbol_length(5);
    data.generate_symbol_arr();
    // The five bits repeat as 101 101 011 010 110, first bit highest, which gives 5, 5, 3, 2, 6
    // after three passes.
    EXPECT_EQ(data.get_symbol_arr(), (lib_symbol_arr_t{5, 5, 3, 2, 6}));

    // With no bits per symbol the requested length is still kept, and each symbol is 0.
    data.set_bits_per_symbol(0);
    data.generate_symbol_arr();
    EXPECT_EQ(data.get_symbol_arr(), lib_symbol_arr_t(5, 0));

    data.set_symbol_length(0);
    EXPECT_EQ(capture_stdout([&] { data.generate_symbol_arr(); }), "");
    EXPECT_TRUE(data.get_symbol_arr().empty());
}

TEST(lib_symbol_data, pn7_symbols_drift_across_the_period)
{
    lib_symbol_data_t data;
    data.set_data_source_type(0);
    data.set_bits_per_symbol(4);
    data.set_symbol_length(512);
    data.generate_symbol_arr();
    const auto symbols = data.get_symbol_arr();
    ASSERT_EQ(symbols.size(), 512u);
    const auto& bits = data.get_bit_arr();
    for (size_t i = 0; i < symbols.size(); ++i) {
        uint32_t s = 0;
        // 127 is not a multiple of 4, so a symbol can straddle the end of the period, and each new
        // period is cut at a different offset.
        for (size_t k = 0; k < 4; ++k)
            s = 2 * s + bits[(4 * i + k) % 127];
        ASSERT_EQ(symbols[i], s) << i;
    }
    // Neither bits per symbol nor length is set here, so equality pins the defaults to 4 bits and
    // 512 symbols.
    lib_symbol_data_t again;
    again.set_data_source_type(0);
    again.generate_symbol_arr();
    EXPECT_EQ(again.get_symbol_arr(), lib_symbol_arr_t(symbols.begin(), symbols.end()));
}

TEST(lib_symbol_data, missing_bits_are_reported)
{
    lib_symbol_data_t data;
    data.set_data_source_type(10);
    EXPECT_EQ(capture_stdout([&] { data.set_bit_arr({}); }),
              "lib_symbol_data_t::set_bit_arr Report: Warning! Empty Custom Bit Data!\n");
    EXPECT_EQ(capture_stdout([&] { data.generate_symbol_arr(); }),
              "lib_symbol_data_t::_generate_symbol_arr_by_bit_arr Report: Empty Bit Data For Symbolization!\n");
    EXPECT_TRUE(data.get_symbol_arr().empty());

    data.set_data_source_type(11);
    // Both reports appear because packing still runs after the bit source has come up empty.
    EXPECT_EQ(capture_stdout([&] { data.generate_symbol_arr(); }),
              "lib_symbol_data_t::_generate_bit_arr Report: Empty Bit Data!\n"
              "lib_symbol_data_t::_generate_symbol_arr_by_bit_arr Report: Empty Bit Data For Symbolization!\n");
}

// Each PN sequence obeys its register's recurrence b[n+N] = b[n+N-tap] XOR b[n].
TEST(lib_symbol_data, pn_sequences_follow_their_polynomials)
{
    const struct { int32_t code; size_t order, tap; } rows[] = {{0, 7, 6}, {1, 9, 5}, {2, 15, 14}, {3, 23, 18}};
    for (const auto& r : rows) {
        lib_bit_arr_t bits;
        lib_symbol_data_t::generate_pn_data(bits, r.code);
        ASSERT_GT(bits.size(), 2 * r.order) << r.order;
        size_t broken = 0;
        // For PN9 this reads b[n+9] = b[n+4] XOR b[n]. After nine ones and five zeros, bit 14 is
        // b[9] XOR b[5] = 0 XOR 1 = 1.
        for (size_t n = 0; n + r.order < bits.size(); ++n)
            broken += bits[n + r.order] != (bits[n + r.order - r.tap] ^ bits[n]);
        EXPECT_EQ(broken, 0u) << r.order;
    }
}
