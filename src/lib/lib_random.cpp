/*
 * Turns the engine's 64-bit output into uniform and normal doubles; gaussian() draws through
 * uniform(), so the order of calls decides which numbers each gets.
 */
#include "lib_random.h"

#include <chrono>
#include <cmath>

lib_random_t::lib_random_t(uint64_t seed) : m_engine(seed) {}

uint64_t lib_random_t::clock_seed()
{
    return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

double lib_random_t::uniform()
{
    // Adding 1 shifts the 53-bit integer from 0..2^53 - 1 to 1..2^53, so 0 cannot occur.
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
    // A point uniform in the unit disc (no sine or cosine needed).
    double u = 0.0, v = 0.0, s = 0.0;
    // Rejected points make the number of engine draws vary; s of 0 would break the logarithm and
    // the division.
    do {
        u = 2.0 * uniform() - 1.0;
        v = 2.0 * uniform() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    m_spare = v * f;
    m_hasSpare = true;
    return u * f;
}
