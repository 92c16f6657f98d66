#pragma once
// Logarithm, sine and cosine with the same bits on every machine: the C library picks its
// routines by processor (with and without fused multiply-add), whose last bits may differ,
// so seeded noise made with them could differ between machines. These are series in plain
// double arithmetic, to within a few units in the last place, and they inline into loops
// that the compiler turns into vector code (no branches, no calls).

#include <cmath>
#include <cstdint>
#include <cstring>

class lib_repeatable_math_t {
public:
    // ln(u) for normal positive u.
    static double log(double u)
    {
        const uint64_t bits = bits_of(u);
        // u = m 2^e with m in [sqrt(1/2), sqrt(2)): `high` is 1 where the mantissa alone
        // is above sqrt(2), by a carry instead of a comparison and a branch.
        const uint64_t mantissa = bits & MANTISSA;
        const uint64_t high = (mantissa + (MANTISSA - SQRT2_MANTISSA)) >> 52;
        const double m = double_of((mantissa | ONE_BITS) - (high << 52));
        // The exponent turned into a double by the magic-number trick.
        const double e = double_of(MAGIC_BITS | ((bits >> 52) + high)) - (MAGIC + 1023.0);
        // ln m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.172: the odd series to s^25.
        const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
        double p = 1.0 / 25;
        p = p * s2 + 1.0 / 23;
        p = p * s2 + 1.0 / 21;
        p = p * s2 + 1.0 / 19;
        p = p * s2 + 1.0 / 17;
        p = p * s2 + 1.0 / 15;
        p = p * s2 + 1.0 / 13;
        p = p * s2 + 1.0 / 11;
        p = p * s2 + 1.0 / 9;
        p = p * s2 + 1.0 / 7;
        p = p * s2 + 1.0 / 5;
        p = p * s2 + 1.0 / 3;
        const double ln_m = 2.0 * s + 2.0 * s * s2 * p;
        return e * LN2_HI + (e * LN2_LO + ln_m);
    }

    // sin and cos of 2 pi turn / 2^64 (53 bits of the turn count): by eighths of a turn,
    // the eighth from the top three bits, the angle within it from the next 50.
    static void sincos_turn(uint64_t turn, double& sine, double& cosine)
    {
        const uint64_t eighth = turn >> 61;
        const uint64_t odd = eighth & 1;
        // An odd eighth is measured back from the next one, (eighth + 1) pi/4 - a: its
        // fraction is 2^50 - k instead of k (1.0 exactly for k = 0, by the carry).
        const uint64_t k = (turn >> 11) & FIFTY_BITS;
        const uint64_t kk = ((k ^ (0 - odd)) + odd) + (odd << 50);
        const double a = (double_of(ONE_BITS + (kk << 2)) - 1.0) * PI_4;
        _sincos_kernel(a, (eighth + odd) >> 1, odd, sine, cosine);
    }

    // Angles below this keep full accuracy in sincos(); wrap larger ones first.
    static constexpr double SINCOS_RANGE = 1e6;
    // x less a whole number of turns of 2 pi (as a double), for |x| >= SINCOS_RANGE (exact
    // remainder: the same on every machine; NaN and infinities give NaN).
    static double wrapped(double x) { return std::fmod(x, TWO_PI); }

    // sin and cos of x, for |x| < SINCOS_RANGE.
    static void sincos(double x, double& sine, double& cosine)
    {
        // k = x / (pi/2) rounded to the nearest whole number; its low bits are the low bits
        // of the sum's mantissa.
        const double shifted = x * TWO_OVER_PI + ROUNDER;
        const double k = shifted - ROUNDER;
        const double r = ((x - k * PI_2_1) - k * PI_2_2) - k * PI_2_3;
        // |r| <= pi/4 (a hair more) in quarter turn k.
        _sincos_kernel(r, bits_of(shifted), 0, sine, cosine);
    }

private:
    static constexpr uint64_t MANTISSA = 0x000fffffffffffffULL;
    static constexpr uint64_t ONE_BITS = 0x3ff0000000000000ULL;
    static constexpr uint64_t MAGIC_BITS = 0x4330000000000000ULL;  // 2^52
    static constexpr uint64_t FIFTY_BITS = (uint64_t(1) << 50) - 1;
    static constexpr uint64_t SIGN = uint64_t(1) << 63;
    static constexpr double MAGIC = 4503599627370496.0;  // 2^52
    static constexpr uint64_t SQRT2_MANTISSA = 0x6a09e667f3bcdULL;  // of sqrt(2) = 0x1.6a09e667f3bcdp+0
    static constexpr double LN2_HI = 0x1.62e42ffp-1;  // 32 bits: e * LN2_HI is exact
    static constexpr double LN2_LO = -0x1.718432a1b0e26p-35;
    static constexpr double PI_4 = 0x1.921fb54442d18p-1;
    static constexpr double TWO_PI = 0x1.921fb54442d18p+2;
    static constexpr double TWO_OVER_PI = 0.6366197723675814;
    static constexpr double ROUNDER = 6755399441055744.0;  // 1.5 * 2^52
    // pi/2 in three parts of 33 bits: k * part is exact for |k| < 2^20.
    static constexpr double PI_2_1 = 0x1.921fb544p+0;
    static constexpr double PI_2_2 = 0x1.0b4611a6p-34;
    static constexpr double PI_2_3 = 0x1.3198a2e037073p-69;

    static uint64_t bits_of(double x)
    {
        uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    }
    static double double_of(uint64_t b)
    {
        double x;
        std::memcpy(&x, &b, sizeof x);
        return x;
    }

    // sin and cos of (quarter pi/2 + a), or of (quarter pi/2 - a) when `mirrored` is 1;
    // |a| <= pi/4, only quarter's two low bits count. The Taylor series to a^17 and a^18
    // (last terms below 1e-19). Quadrants by bit operations, so the loop stays vector code.
    static void _sincos_kernel(double a, uint64_t quarter, uint64_t mirrored, double& sine, double& cosine)
    {
        const double a2 = a * a;
        double ps = -1.0 / 355687428096000.0;  // -1/17!
        ps = ps * a2 + 1.0 / 1307674368000.0;
        ps = ps * a2 - 1.0 / 6227020800.0;
        ps = ps * a2 + 1.0 / 39916800.0;
        ps = ps * a2 - 1.0 / 362880.0;
        ps = ps * a2 + 1.0 / 5040.0;
        ps = ps * a2 - 1.0 / 120.0;
        ps = ps * a2 + 1.0 / 6.0;
        const double s = a - a * a2 * ps;
        double pc = -1.0 / 6402373705728000.0;  // -1/18!
        pc = pc * a2 + 1.0 / 20922789888000.0;
        pc = pc * a2 - 1.0 / 87178291200.0;
        pc = pc * a2 + 1.0 / 479001600.0;
        pc = pc * a2 - 1.0 / 3628800.0;
        pc = pc * a2 + 1.0 / 40320.0;
        pc = pc * a2 - 1.0 / 720.0;
        pc = pc * a2 + 1.0 / 24.0;
        const double c = 1.0 - 0.5 * a2 + a2 * a2 * pc;
        // A mirrored angle turns the sine; each quarter turn maps (s, c) to (c, -s).
        const uint64_t sb = bits_of(s) ^ (mirrored << 63), cb = bits_of(c);
        const uint64_t swap = 0 - (quarter & 1);
        const uint64_t half = (quarter & 2) << 62;
        sine = double_of(((cb & swap) | (sb & ~swap)) ^ half);
        cosine = double_of((((sb ^ SIGN) & swap) | (cb & ~swap)) ^ half);
    }
};
