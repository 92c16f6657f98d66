#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "lib_mersenne_twister.h"
#include "lib_random.h"
#include "lib_repeatable_math.h"

// Our twister must be the standard's engine, number for number, however it is drawn.
TEST(lib_random, twister_is_the_standard_engine)
{
    for (uint64_t seed : {0ULL, 1ULL, 5489ULL, 20261215ULL, ~0ULL}) {
        std::mt19937_64 reference(seed);
        lib_mersenne_twister_t ours(seed);
        std::vector<uint64_t> block(1000);
        for (int round = 0; round < 300; ++round) {
            // Single numbers and blocks of uneven sizes across the 312-number refills.
            ASSERT_EQ(ours(), reference()) << seed;
            const size_t count = 1 + (round * 37) % block.size();
            ours.fill(block.data(), count);
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(block[i], reference()) << seed << " round " << round;
        }
    }
}

TEST(lib_random, repeatable_math_agrees_with_the_c_library)
{
    std::mt19937_64 draw(3);
    double worst_log = 0, worst_turn = 0, worst_sincos = 0;
    for (int i = 0; i < 200000; ++i) {
        const double u = std::ldexp(static_cast<double>((draw() >> 11) + 1) * 0x1.0p-53, -static_cast<int>(draw() % 80));
        worst_log = std::max(worst_log, std::fabs(lib_repeatable_math_t::log(u) - std::log(u)) / std::fabs(std::log(u) + 1e-300));
        const uint64_t turn = draw();
        const double angle = 2 * M_PI * std::ldexp(static_cast<double>(turn >> 11), -53);
        double s, c;
        lib_repeatable_math_t::sincos_turn(turn, s, c);
        worst_turn = std::max({worst_turn, std::fabs(s - std::sin(angle)), std::fabs(c - std::cos(angle))});
        const double x = (std::ldexp(static_cast<double>(draw() >> 11), -53) - 0.5) * 2e4;
        lib_repeatable_math_t::sincos(x, s, c);
        worst_sincos = std::max({worst_sincos, std::fabs(s - std::sin(x)), std::fabs(c - std::cos(x))});
    }
    EXPECT_LT(worst_log, 1e-15);
    EXPECT_LT(worst_turn, 2e-15);  // the reference's own angle is rounded
    EXPECT_LT(worst_sincos, 1e-15);
    double s, c;
    lib_repeatable_math_t::sincos_turn(0, s, c);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 1.0);
    lib_repeatable_math_t::sincos_turn(uint64_t(1) << 62, s, c);  // a quarter turn
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(std::fabs(c), 0.0);
    EXPECT_EQ(lib_repeatable_math_t::log(1.0), 0.0);
    // Angles beyond the series' range are wrapped into one turn first: still a point on
    // the unit circle, never a runaway value.
    for (double x : {1e6, -3e9, 1e18, 1e300}) {
        lib_repeatable_math_t::sincos(lib_repeatable_math_t::wrapped(x), s, c);
        EXPECT_NEAR(s * s + c * c, 1.0, 1e-12) << x;
    }
}

TEST(lib_random, gaussians_are_standard_normal_and_fixed)
{
    lib_random_t one(11), block(11);
    std::vector<double> g(1000001);
    // A block after an odd single draw continues the same sequence.
    g[0] = block.gaussian();
    block.gaussians(g.data() + 1, g.size() - 1);
    double mean = 0, var = 0, fourth = 0;
    uint64_t hash = 1469598103934665603ULL;
    for (size_t i = 0; i < g.size(); ++i) {
        ASSERT_EQ(g[i], one.gaussian()) << i;
        mean += g[i];
        var += g[i] * g[i];
        fourth += g[i] * g[i] * g[i] * g[i];
        uint64_t bits;
        std::memcpy(&bits, &g[i], sizeof bits);
        hash = (hash ^ bits) * 1099511628211ULL;
    }
    const double n = static_cast<double>(g.size());
    EXPECT_NEAR(mean / n, 0.0, 5 / std::sqrt(n));
    EXPECT_NEAR(var / n, 1.0, 5 * std::sqrt(2 / n));
    EXPECT_NEAR(fourth / n, 3.0, 5 * std::sqrt(96 / n));
    // The numbers of a seed are part of every seeded file: they never change by accident.
    char got[17];
    std::snprintf(got, sizeof got, "%016llx", static_cast<unsigned long long>(hash));
    EXPECT_STREQ(got, "6f3b025f7bf2bf85");
}
