// Every default map of the ASK, PSK, APSK and QAM types, with Gray on and off, against maps
// written here again from their definitions (points and symbol keys, before the RMS
// normalisation, which is applied to both): a wrong table or formula shows as a symbol in
// the wrong place, not only as a wrong set of points.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "lib_modulation_apsk_qam.h"
#include "plib_func.h"
#include "plib_types.h"

namespace {

using oracle_t = std::map<uint32_t, lib_cplx_t>;

// Consecutive integers get codes that differ in one bit: 0, 1, 2, 3 become 0, 1, 3, 2.
uint32_t gray(uint32_t x) { return x ^ (x >> 1); }

// Rounds up when n is not a power of two; cross_qam passes powers of two, for which the result is
// exact and can serve as a shift.
uint32_t log2_of(uint32_t n)
{
    uint32_t b = 0;
    while ((1u << b) < n)
        ++b;
    return b;
}

// Divides by the root of the mean power, so that the mean power becomes 1. Amplitudes 1 and 2 have
// mean power 2.5 and become 0.632 and 1.265.
oracle_t normalised(oracle_t m)
{
    double power = 0;
    for (const auto& [k, p] : m)
        power += std::norm(p);
    const double rms = std::sqrt(power / static_cast<double>(m.size()));
    for (auto& [k, p] : m)
        p /= rms;
    return m;
}

oracle_t ask(uint32_t m, bool g)
{
    oracle_t o;
    for (uint32_t i = 0; i < m; ++i)
        o[g ? gray(i) : i] = {double(i + 1), 0.0};
    return o;
}

oracle_t pr_ask() { return {{0, {0.1, 0.0}}, {1, {1.0, 0.0}}}; }

oracle_t psk(uint32_t m, bool g)
{
    // Two and four points have fixed layouts that ignore g. In the four-point one, neighbours
    // already differ in one bit; its radius of sqrt(2) disappears in the normalisation.
    if (m == 2)
        return {{0, {-1, 0}}, {1, {1, 0}}};
    if (m == 4)
        return {{0, {-1, 1}}, {1, {1, 1}}, {2, {-1, -1}}, {3, {1, -1}}};
    oracle_t o;
    // Counterclockwise from angle 0. With m = 8 and Gray on, i = 3 puts key 2 at 135 degrees.
    for (uint32_t i = 0; i < m; ++i)
        o[g ? gray(i) : i] = std::polar(1.0, 2 * M_PI * i / m);
    return o;
}

// Fills an n by n grid row by row from the top left, one unit apart and centred on zero. Row and
// column are Gray coded separately, so a step in either direction changes one bit. For m = 16, i =
// 6 is row 1, column 2: the point (0.5, 0.5), with key 6 or, with Gray, 1 * 4 + 3 = 7.
oracle_t square_qam(uint32_t m, bool g)
{
    const uint32_t n = static_cast<uint32_t>(std::lround(std::sqrt(double(m))));
    const double d = (n - 1) / 2.0;
    oracle_t o;
    for (uint32_t i = 0; i < m; ++i)
        o[g ? gray(i / n) * n + gray(i % n) : i] = {double(i % n) - d, d - double(i / n)};
    return o;
}

oracle_t qam8(bool g)
{
    oracle_t o;
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t c = i % 4, r = i / 4;
        o[g ? gray(c) + 4 * gray(r) : i] = {c - 1.5, 0.5 - r};
    }
    return o;
}

// A cross is an n by n square with a strip of width w on each side and no corners. For m = 32, n =
// 4, e = 4 points per strip and w = 1: a 6 by 6 grid without its 4 corners.
oracle_t cross_qam(uint32_t m, bool g)
{
    const uint32_t n = static_cast<uint32_t>(std::lround(std::sqrt(m / 2.0)));
    const uint32_t e = m / 8, w = e / n;
    const double d = (n - 1) / 2.0;
    oracle_t o;
    if (!g) {
        // Natural keys run up each column, and the columns go from left to right: the left strip,
        // then n full-height columns, then the right strip. For m = 32 these take keys 0-3, 4-27
        // and 28-31.
        for (uint32_t s = 0; s < e; ++s)
            o[s] = {double(s / n) - (w + d), double(s % n) - d};
        for (uint32_t s = e; s < m - e; ++s) {
            const uint32_t j = s - e;
            o[s] = {double(j / (n + 2 * w)) - d, double(j % (n + 2 * w)) - (w + d)};
        }
        for (uint32_t s = m - e; s < m; ++s) {
            const uint32_t j = s - (m - e);
            o[s] = {double(j / n) + d + 1, double(j % n) - d};
        }
        return o;
    }
    const uint32_t bw = log2_of(w), bn = log2_of(n);
    // Gray keys are defined for the left half; the mirror point across the Q axis gets the same
    // key with the top bit set.
    auto put = [&](uint32_t key, double x, double y) {
        o[key] = {x, y};
        o[key + m / 2] = {-x, y};
    };
    // Top and bottom strips. x1 counts columns inwards from the strip's outer end and x2 outwards
    // from the Q axis, so q below w covers the 2w columns of this half. For m = 32 the one pass
    // puts keys 0 and 1 at x = -1.5 and -0.5 on top, and 2 and 3 below them.
    for (uint32_t k = 0; k < m / 32; ++k) {
        const uint32_t q = k / w, r = k % w;
        const uint32_t base = gray(k >> bw) * (1u << (bw + 2)) + gray(k % w);
        const double x1 = q - d, x2 = -0.5 - q, y1 = d + 1 + r, y2 = -(d + 1 + r);
        put(base, x1, y1);
        put(base + w, x2, y1);
        put(base + 2 * w, x1, y2);
        put(base + 3 * w, x2, y2);
    }
    // The left strip takes keys e to 2e - 1, then the left half of the inner square takes 2e to 4e
    // - 1. Columns are numbered outwards and rows downwards, each Gray coded.
    for (uint32_t j = 0; j < e; ++j)
        put(e + gray(j >> bn) * n + gray(j % n), -d - 1 - double(j / n), d - double(j % n));
    for (uint32_t j = 0; j < m / 4; ++j)
        put(2 * e + gray(j >> bn) * n + gray(j % n), -0.5 - double(j / n), d - double(j % n));
    return o;
}

oracle_t apsk(uint32_t m, bool g)
{
    // The key lists follow the points counterclockwise from the start angle, and radii are
    // relative to the inner ring. Natural numbering begins on the outermost ring, which is why the
    // inner ring has the last four keys.
    struct ring_t {
        uint32_t count;
        double radius, start;
        std::vector<uint32_t> plain, coded;
    };
    std::vector<ring_t> rings;
    auto range = [](uint32_t from, uint32_t count) {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < count; ++i)
            v.push_back(from + i);
        return v;
    };
    if (m == 16) {
        rings = {{4, 1, M_PI / 4, range(12, 4), {12, 14, 15, 13}},
                 {12, 2.84, M_PI / 4, range(0, 12), {0, 8, 10, 2, 6, 7, 3, 11, 9, 1, 5, 4}}};
    } else {
        rings = {{4, 1, M_PI / 4, range(28, 4), {17, 21, 23, 19}},
                 {12, 2.84, M_PI / 4, range(16, 12), {0, 1, 5, 4, 20, 22, 6, 7, 3, 2, 18, 16}},
                 {16, 5.27, M_PI / 8, range(0, 16), {8, 25, 9, 13, 29, 12, 28, 30, 14, 31, 15, 11, 27, 10, 26, 24}}};
    }
    oracle_t o;
    // emplace keeps the first point of a repeated key, so a slip in the key lists would leave
    // fewer than m entries and fail the size check of the test.
    for (const ring_t& r : rings)
        for (uint32_t j = 0; j < r.count; ++j)
            o.emplace((g ? r.coded : r.plain)[j], std::polar(r.radius, r.start + 2 * M_PI * j / r.count));
    return o;
}

// The map a type must have, from the definitions.
oracle_t oracle(int32_t type, bool g)
{
    switch (type) {
    case PLIB_CONST_2ASK: return ask(2, g);
    case PLIB_CONST_PR_ASK: return pr_ask();
    case PLIB_CONST_BPSK: case PLIB_CONST_DBPSK: return psk(2, g);
    case PLIB_CONST_QPSK: case PLIB_CONST_OQPSK: case PLIB_CONST_DQPSK: return psk(4, g);
    // The pi/4 type has four symbols, but its points fall on eight phases, so it is held to the
    // 8-point map; the pi/8 type is likewise held to 16.
    case PLIB_CONST_8PSK: case PLIB_CONST_D8PSK: case PLIB_CONST_PI4_DQPSK: return psk(8, g);
    case PLIB_CONST_16PSK: case PLIB_CONST_D16PSK: case PLIB_CONST_PI8_D8PSK: return psk(16, g);
    case PLIB_CONST_16APSK: return apsk(16, g);
    case PLIB_CONST_32APSK: return apsk(32, g);
    case PLIB_CONST_8QAM: return qam8(g);
    case PLIB_CONST_32QAM: return cross_qam(32, g);
    case PLIB_CONST_128QAM: return cross_qam(128, g);
    case PLIB_CONST_512QAM: return cross_qam(512, g);
    default: {  // 4QAM and the squares
        static const std::map<int32_t, uint32_t> squares = {{PLIB_CONST_4QAM, 4},     {PLIB_CONST_16QAM, 16},
                                                            {PLIB_CONST_64QAM, 64},   {PLIB_CONST_256QAM, 256},
                                                            {PLIB_CONST_1024QAM, 1024}};
        // at throws for a type that no case or entry covers, so a type added to the range fails
        // the test instead of passing unchecked.
        return square_qam(squares.at(type), g);
    }
    }
}

}  // namespace

TEST(constellation_oracles, every_default_map_puts_every_symbol_where_its_definition_says)
{
    for (int32_t type = PLIB_CONST_2ASK; type <= PLIB_CONST_1024QAM; ++type) {
        for (bool g : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(type) + (g ? " Gray" : " natural"));
            const lib_constellation_map_t got =
                lib_modulation_apsk_qam_t::generate_default_constellation_map(plib_func_t::transfer_constellation_type(type), g);
            const oracle_t want = normalised(oracle(type, g));
            // With equal sizes, finding each wanted key below also proves that the map has no
            // extra ones.
            ASSERT_EQ(got.size(), want.size());
            for (const auto& [key, point] : want) {
                const auto it = got.find(key);
                ASSERT_NE(it, got.end()) << "symbol " << key;
                EXPECT_NEAR(it->second.real(), point.real(), 1e-12) << "symbol " << key;
                EXPECT_NEAR(it->second.imag(), point.imag(), 1e-12) << "symbol " << key;
            }
        }
    }
}
