#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "lib_minmax_levels.h"

namespace {

// Levels from a caller's own first level, built block by block as a writer would.
lib_minmax_levels_t from_level_zero(const std::vector<double>& y)
{
    const size_t n = y.size(), f = lib_minmax_levels_t::FACTOR;
    std::vector<double> lo((n + f - 1) / f), hi(lo.size());
    for (size_t b = 0; b * f < n; ++b)
        lib_minmax_levels_t::block_extremes(y.data() + b * f, std::min(f, n - b * f), lo[b], hi[b]);
    return lib_minmax_levels_t(n, lo, hi);
}

}  // namespace

// Any slice, short or spanning many blocks of every level, gives the plain scan's result,
// whether the levels were built from the values or from a first level made block by block;
// with gaps too: NaN is passed over, and the dB of a silent line (-inf) counts.
TEST(lib_minmax_levels, every_slice_matches_a_plain_scan)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> g;
    for (size_t n : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(4097), size_t(70000)})
    for (bool own_level_zero : {false, true})
    for (bool gaps : {false, true}) {
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i)
            y[i] = gaps && i % 37 == 5 ? std::nan("") : gaps && i % 101 == 7 ? -HUGE_VAL : g(rng);
        const lib_minmax_levels_t levels = own_level_zero ? from_level_zero(y) : lib_minmax_levels_t(y.data(), n);
        std::uniform_int_distribution<size_t> pos(0, n);
        for (int trial = 0; trial < 300; ++trial) {
            size_t a = pos(rng), b = pos(rng);
            if (a > b)
                std::swap(a, b);
            const auto [lo, hi] = levels.range(y.data(), a, b);
            if (a == b) {
                EXPECT_GT(lo, hi);  // empty: nothing found
                continue;
            }
            double want_lo = HUGE_VAL, want_hi = -HUGE_VAL;
            for (size_t i = a; i < b; ++i)
                if (!std::isnan(y[i])) {
                    want_lo = std::min(want_lo, y[i]);
                    want_hi = std::max(want_hi, y[i]);
                }
            EXPECT_EQ(lo, want_lo) << n << " " << a << ".." << b;
            EXPECT_EQ(hi, want_hi) << n << " " << a << ".." << b;
        }
    }
}
