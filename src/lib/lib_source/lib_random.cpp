#include "lib_random.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "lib_repeatable_math.h"

namespace {

// Pairs made at once: their 64-bit numbers are drawn first, so that the transform's loop
// has no calls in it and becomes vector code.
constexpr size_t PAIRS = 128;

// One pair from two 64-bit numbers: the radius from the first, the angle from the second.
inline void box_muller(uint64_t a, uint64_t b, double& x, double& y)
{
    // 2 - [1, 2): 52 bits in (0, 1], built from bits (a vector operation, where a
    // conversion of a 64-bit whole number is not).
    uint64_t one_to_two = 0x3ff0000000000000ULL | (a >> 12);
    double w;
    std::memcpy(&w, &one_to_two, sizeof w);
    const double r = std::sqrt(-2.0 * lib_repeatable_math_t::log(2.0 - w));
    double s, c;
    lib_repeatable_math_t::sincos_turn(b, s, c);
    x = r * c;
    y = r * s;
}

// The pairs of `pairs` pairs of numbers. Made for AVX-512, AVX2 and the baseline, chosen at
// load time: the same operations in each (no fused multiply-add), so the same bits.
__attribute__((target_clones("avx512f", "avx2", "default"))) void transform(const uint64_t* drawn, size_t pairs, double* out)
{
    for (size_t p = 0; p < pairs; ++p)
        box_muller(drawn[2 * p], drawn[2 * p + 1], out[2 * p], out[2 * p + 1]);
}

}  // namespace

lib_random_t::lib_random_t(uint64_t seed) : m_engine(seed) {}

uint64_t lib_random_t::clock_seed()
{
    return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

double lib_random_t::uniform()
{
    return static_cast<double>((m_engine() >> 11) + 1) * 0x1.0p-53;
}

uint64_t lib_random_t::stream_seed(uint64_t seed, uint64_t index)
{
    uint64_t z = seed + (index + 1) * 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double lib_random_t::gaussian()
{
    if (m_hasSpare) {
        m_hasSpare = false;
        return m_spare;
    }
    const uint64_t a = m_engine(), b = m_engine();
    double x, y;
    box_muller(a, b, x, y);
    m_spare = y;
    m_hasSpare = true;
    return x;
}

void lib_random_t::gaussians(double* out, size_t count)
{
    size_t i = 0;
    if (m_hasSpare && count > 0) {
        out[i++] = m_spare;
        m_hasSpare = false;
    }
    uint64_t drawn[2 * PAIRS];
    while (count - i >= 2) {
        const size_t pairs = std::min(PAIRS, (count - i) / 2);
        m_engine.fill(drawn, 2 * pairs);
        transform(drawn, pairs, out + i);
        i += 2 * pairs;
    }
    if (i < count)
        out[i] = gaussian();
}
