#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "lib_ccdf_bins.h"

namespace {

double from_bits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

// The table gives the logarithm's bin for every single-precision value in two whole octaves
// (every edge they hold), for every 31st value up to the table's end and past it, and at
// the mean, below it and for values that are no ratio at all.
TEST(lib_ccdf_bins, every_value_takes_the_logarithms_bin)
{
    const uint32_t one = 0x3f800000u, octave = 1u << 23;
    for (uint32_t b = one; b < one + octave; ++b)
        ASSERT_EQ(lib_ccdf_bins_t::bin(from_bits(b)), lib_ccdf_bins_t::exact(from_bits(b))) << from_bits(b);
    for (uint32_t b = one + 13 * octave; b < one + 14 * octave; ++b)
        ASSERT_EQ(lib_ccdf_bins_t::bin(from_bits(b)), lib_ccdf_bins_t::exact(from_bits(b))) << from_bits(b);
    for (uint32_t b = one; b < one + 26 * octave; b += 31)
        ASSERT_EQ(lib_ccdf_bins_t::bin(from_bits(b)), lib_ccdf_bins_t::exact(from_bits(b))) << from_bits(b);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double r : {0.0, -0.0, -1.0, -inf, nan, 0.5, 1.0 - 1e-13, 1.0 - 1e-11, 1.0, 1.0 + 1e-12,
                           std::nextafter(1.0, 2.0), 1.0116, 1e7, 16777216.0, 1e30, inf}) {
        EXPECT_EQ(lib_ccdf_bins_t::bin(r), lib_ccdf_bins_t::exact(r)) << r;
    }
    EXPECT_EQ(lib_ccdf_bins_t::bin(0.5), -1);
    EXPECT_EQ(lib_ccdf_bins_t::bin(1.0), 0);
    EXPECT_EQ(lib_ccdf_bins_t::bin(std::pow(10.0, 0.0501 / 10.0)), 1);
    EXPECT_EQ(lib_ccdf_bins_t::bin(inf), lib_ccdf_bins_t::bin(std::numeric_limits<float>::max()));
    EXPECT_GT(lib_ccdf_bins_t::bin(inf), lib_ccdf_bins_t::bin(1e30));
}
