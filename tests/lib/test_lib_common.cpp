/*
 * Pins down the shared helpers for constellation sizes, phase and decibels, maps, cyclic extension
 * and the normalisers. Most cases are small enough to work out by hand, and a long array checks
 * that scanning in parts gives the same numbers as one pass. Where input is refused, both the
 * printed report and the data left behind are checked, since callers may rely on either.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "lib_common.h"
#include "report_capture.h"

TEST(lib_common, counts_and_tests)
{
    EXPECT_EQ(lib_common_t::get_constellation_point(17), 16);
    EXPECT_EQ(lib_common_t::get_constellation_point(23), 1024);
    EXPECT_EQ(lib_common_t::get_constellation_point(25), 2);
    // Starts at -1 so that the 0 expected below must come from the call.
    int points = -1;
    EXPECT_EQ(capture_stdout([&] { points = lib_common_t::get_constellation_point(29); }),
              "lib_common_t::get_constellation_point Report: Error Constellation Type!\n");
    EXPECT_EQ(points, 0);
    // Type 29 takes its size from the second argument, rounded down to whole bits: 12 points carry
    // 3. Type 22 has a size of its own, so the 0 passed with it does not matter.
    EXPECT_EQ(lib_common_t::get_bits_per_symbol(29, 12), 3);
    EXPECT_EQ(lib_common_t::get_bits_per_symbol(22, 0), 9);

    // 1u << 31 is the highest bit of a 32-bit unsigned and must not be taken for a negative
    // number.
    for (unsigned n : {1u, 2u, 1024u, 1u << 31})
        EXPECT_TRUE(lib_common_t::is_power_of_two(n)) << n;
    for (unsigned n : {0u, 3u, 6u, 1000u})
        EXPECT_FALSE(lib_common_t::is_power_of_two(n)) << n;
    for (unsigned n : {0u, 1u, 16u, 1024u})
        EXPECT_TRUE(lib_common_t::is_square_number(n)) << n;
    // 32 and 512 are odd powers of two, so being a power of two is not enough to be a square.
    for (unsigned n : {2u, 32u, 512u})
        EXPECT_FALSE(lib_common_t::is_square_number(n)) << n;

    // The result is the next power of two that is not below n, and at least 16. An exact power
    // stays as it is, while 17 already needs 32.
    const std::pair<unsigned, unsigned> fft_len[] = {
        {0, 16}, {1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {1000, 1024}, {3200000, 4194304}};
    for (const auto& [n, len] : fft_len)
        EXPECT_EQ(lib_common_t::calc_fft_len(n), len) << n;
}

TEST(lib_common, phase_and_decibels)
{
    // The wrapped range is closed at -pi and open at +pi, so 3*pi, pi and -pi all end at -pi.
    EXPECT_DOUBLE_EQ(lib_common_t::wrap_phase(3 * M_PI), -M_PI);
    EXPECT_DOUBLE_EQ(lib_common_t::wrap_phase(-M_PI), -M_PI);
    EXPECT_DOUBLE_EQ(lib_common_t::wrap_phase(M_PI), -M_PI);
    EXPECT_DOUBLE_EQ(lib_common_t::wrap_phase(0.5), 0.5);
    // Zero magnitude has no finite logarithm; the result is held at a floor of -120 dB.
    EXPECT_DOUBLE_EQ(lib_common_t::get_cplx_db({0, 0}), -120.0);
    EXPECT_DOUBLE_EQ(lib_common_t::get_cplx_db({1, 0}), 0.0);
    EXPECT_NEAR(lib_common_t::get_cplx_db({0.1, 0}), -20.0, 1e-12);
    EXPECT_DOUBLE_EQ(lib_common_t::get_cplx_mag({3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(lib_common_t::get_cplx_phase({0, 1}), M_PI / 2);
}

TEST(lib_common, map_and_array_conversions)
{
    lib_constellation_map_t map = {{2, {1, 1}}, {0, {2, 0}}};
    std::vector<int> keys;
    lib_iq_data_arr_t values;
    lib_common_t::get_map_key_arr(map, keys);
    lib_common_t::get_map_value_arr(map, values);
    // Keys and values come out in ascending key order, not in the order written above: key 0 with
    // {2, 0} comes before key 2.
    EXPECT_EQ(keys, (std::vector<int>{0, 2}));
    EXPECT_EQ(values, (lib_iq_data_arr_t{{2, 0}, {1, 1}}));

    // Values are assigned in key order too, so key 0 takes {5, 5} and key 2 takes {6, 6}.
    lib_common_t::set_map_value_arr({{5, 5}, {6, 6}}, map);
    EXPECT_EQ(map.at(2), lib_cplx_t(6, 6));
    EXPECT_EQ(capture_stdout([&] { lib_common_t::set_map_value_arr({{1, 1}}, map); }),
              "lib_common_t::set_map_value_arr Report: Value Array size is NOT EQUAL to data map!\n");
    // The refused call must leave the earlier value in place; a partial write would have put {1,
    // 1} here.
    EXPECT_EQ(map.at(0), lib_cplx_t(5, 5));

    lib_iq_data_arr_t c;
    lib_common_t::real_to_cplx_arr({1.5, -2}, c);
    EXPECT_EQ(c, (lib_iq_data_arr_t{{1.5, 0}, {-2, 0}}));
    // A target below the present size changes nothing: the array is extended, never cut.
    lib_common_t::zero_extend_arr(c, 1);
    EXPECT_EQ(c.size(), 2u);
    lib_common_t::zero_extend_arr(c, 4);
    EXPECT_EQ(c, (lib_iq_data_arr_t{{1.5, 0}, {-2, 0}, {0, 0}, {0, 0}}));
    EXPECT_DOUBLE_EQ(lib_common_t::get_cplx_arr_max_mag({{3, 4}, {1, 0}}), 5.0);
    EXPECT_EQ(lib_common_t::get_cplx_arr_max_mag({}), 0.0);
}

TEST(lib_common, cyclic_extension)
{
    const lib_iq_data_arr_t abc = {{1, 0}, {2, 0}, {3, 0}};
    lib_iq_data_arr_t a = abc;
    // Only whole copies are appended, so the length is the first multiple of 3 that reaches 7,
    // which is 9. The new length is also returned.
    EXPECT_EQ(lib_common_t::pad_array_crc(a, 7), 9u);
    EXPECT_EQ(a, (lib_iq_data_arr_t{{1, 0}, {2, 0}, {3, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 0}, {2, 0}, {3, 0}}));
    a = abc;
    EXPECT_EQ(lib_common_t::pad_array_crc(a, 4), 6u);
    EXPECT_EQ(a.size(), 6u);

    lib_iq_data_arr_t five(5, {1, 1});
    EXPECT_EQ(lib_common_t::pad_array_crc(five, 5), 5u);
    // A request shorter than the array keeps all five elements and returns their number.
    EXPECT_EQ(lib_common_t::pad_array_crc(five, 3), 5u);
    EXPECT_EQ(five.size(), 5u);
    EXPECT_EQ(lib_common_t::pad_array_crc(five, 11), 15u);

    lib_iq_data_arr_t empty;
    unsigned n = 0;
    EXPECT_EQ(capture_stdout([&] { n = lib_common_t::pad_array_crc(empty, 4); }),
              "lib_common_t::pad_array_crc Report: Empty Data Array!\n");
    // With nothing to repeat, the array is filled with the requested number of zeros after the
    // report.
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(empty, lib_iq_data_arr_t(4, {0, 0}));
}

TEST(lib_common, normalisations)
{
    lib_iq_data_arr_t m = {{0.5, -2}, {1, 1}};
    // Divides by the largest single real or imaginary part, here 2, and keeps signs.
    lib_common_t::max_normalize(m);
    EXPECT_EQ(m, (lib_iq_data_arr_t{{0.25, -1}, {0.5, 0.5}}));

    m = {{0.5, -2}, {1, 1}};
    // Divides by the largest magnitude instead, sqrt(0.25 + 4) = sqrt(4.25), so the parts stay
    // below 1.
    lib_common_t::mag_normalize(m);
    EXPECT_DOUBLE_EQ(m[0].real(), 0.5 / std::sqrt(4.25));
    EXPECT_DOUBLE_EQ(m[0].imag(), -2 / std::sqrt(4.25));

    lib_real_arr_t e = {3, 4};
    // The divisor is the root of the summed squares, sqrt(9 + 16) = 5, which leaves an energy of
    // 1.
    lib_common_t::filter_energy_normalize(e);
    EXPECT_DOUBLE_EQ(e[0], 0.6);
    EXPECT_DOUBLE_EQ(e[1], 0.8);

    lib_real_arr_t s = {1, 3};
    lib_common_t::sum_normalize(s);
    EXPECT_EQ(s, (lib_real_arr_t{0.25, 0.75}));

    lib_iq_data_arr_t r = {{2, 0}, {0, 2}};
    // The mean is taken over complex samples: sqrt((4 + 4) / 2) = 2.
    lib_common_t::rms_normalize(r);
    EXPECT_EQ(r, (lib_iq_data_arr_t{{1, 0}, {0, 1}}));

    lib_iq_data_arr_t cs = {{3, 4}, {0, 5}};
    // The complex form sums magnitudes, 5 + 5 = 10, and not the complex values themselves.
    lib_common_t::sum_normalize(cs);
    EXPECT_EQ(cs, (lib_iq_data_arr_t{{0.3, 0.4}, {0, 0.5}}));
}

// Long arrays are scanned and scaled in two halves at once: the largest value wherever it
// lies (a NaN at the start of the upper half ignored, as a single scan ignores it) and every
// value scaled exactly as one pass would.
TEST(lib_common, long_arrays_normalise_as_one_pass_would)
{
    const size_t n = (size_t(1) << 19) + 2;  // not a multiple of the four running maxima
    // The peak is placed in the lower half, right after the NaN, and in the very last element,
    // where a scan in steps of four could miss it.
    for (size_t peak_at : {size_t(7), n / 2 + 1, n - 1}) {
        lib_iq_data_arr_t a(n);
        for (size_t k = 0; k < n; ++k)
            a[k] = lib_cplx_t(std::sin(0.001 * double(k)) * 0.3, std::cos(0.0007 * double(k)) * -0.2);
        // The other values stay below 0.3 in each part, so the planted 0.75 decides both the
        // largest part and the largest magnitude.
        a[n / 2] = lib_cplx_t(std::nan(""), 0.1);
        a[peak_at] = lib_cplx_t(0.25, -0.75);
        lib_iq_data_arr_t scaled = a, mag = a;
        lib_common_t::max_normalize(scaled, 0.9);
        lib_common_t::half_swap_mag_normalize(mag);
        const double s = 0.75, m = std::sqrt(0.25 * 0.25 + 0.75 * 0.75);
        EXPECT_EQ(lib_common_t::get_cplx_arr_max_mag(a), m);
        for (size_t k = 0; k < n; ++k) {
            if (k != n / 2) {
                // The comparison is exact, so the order matters: divide by the peak first, then
                // multiply by 0.9. Another order may round differently. The NaN is left out
                // because it equals nothing, not even itself.
                ASSERT_EQ(scaled[k], lib_cplx_t(a[k].real() / s * 0.9, a[k].imag() / s * 0.9)) << k;
            }
            // The swapped output at k comes from half an array further on. Output 0 therefore
            // holds the NaN from n / 2 and is skipped.
            const lib_cplx_t& from = a[(k + n / 2) % n];
            if (k != 0) {
                ASSERT_EQ(mag[k], lib_cplx_t(from.real() / m, from.imag() / m)) << k;
            }
        }
    }
}

TEST(lib_common, normalisers_report_empty_and_tiny_arrays)
{
    struct row {
        const char* name;
        const char* what;
        std::function<void(bool empty)> call;
    };
    // The names and words must match the printed reports letter for letter, including "erengy".
    // sum_normalize appears twice, for its real and its complex form.
    const row rows[] = {
        {"filter_energy_normalize", "erengy",
         [](bool empty) { lib_real_arr_t a(empty ? 0 : 3, 0.0); lib_common_t::filter_energy_normalize(a); }},
        {"sum_normalize", "sum",
         [](bool empty) { lib_real_arr_t a(empty ? 0 : 3, 0.0); lib_common_t::sum_normalize(a); }},
        {"sum_normalize", "sum",
         [](bool empty) { lib_iq_data_arr_t a(empty ? 0 : 3); lib_common_t::sum_normalize(a); }},
        {"max_normalize", "max_value",
         [](bool empty) { lib_iq_data_arr_t a(empty ? 0 : 3); lib_common_t::max_normalize(a); }},
        {"mag_normalize", "max_mag",
         [](bool empty) { lib_iq_data_arr_t a(empty ? 0 : 3); lib_common_t::mag_normalize(a); }},
        {"rms_normalize", "rms",
         [](bool empty) { lib_iq_data_arr_t a(empty ? 0 : 3); lib_common_t::rms_normalize(a); }},
    };
    for (const auto& r : rows) {
        const std::string where = std::string("lib_common_t::") + r.name + " Report: ";
        EXPECT_EQ(capture_stdout([&] { r.call(true); }), where + "An EMPTY data array is to normalize!\n");
        // Three zeros are not empty but give a divisor of 0, which takes the second report instead
        // of a division.
        EXPECT_EQ(capture_stdout([&] { r.call(false); }),
                  where + "Data array has a too small " + r.what + ": 0\n");
    }

    // Exactly the threshold is divided by; just below it is not.
    lib_iq_data_arr_t at = {{1e-12, 0}};
    lib_common_t::mag_normalize(at);
    EXPECT_DOUBLE_EQ(at[0].real(), 1.0);
    lib_iq_data_arr_t below = {{0.9e-12, 0}};
    EXPECT_EQ(capture_stdout([&] { lib_common_t::mag_normalize(below); }),
              "lib_common_t::mag_normalize Report: Data array has a too small max_mag: 9e-13\n");
    // The refused value stays unscaled.
    EXPECT_EQ(below[0].real(), 0.9e-12);
}
