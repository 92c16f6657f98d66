#pragma once
// The pseudo-random numbers of the impairments: a 64-bit Mersenne Twister, whose sequence
// the C++ standard fixes, and a Gaussian transform of our own (the standard library's
// normal distribution differs between implementations), so that a seed gives the same
// numbers on every machine.

#include <cstdint>
#include <random>

class lib_random_t {
public:
    explicit lib_random_t(uint64_t seed);

    // A seed from the clock, for "no seed set".
    static uint64_t clock_seed();
    // The seed of stream `index` of `seed` (a SplitMix64 step): independent blocks of
    // numbers that threads can draw in any order with the same result.
    static uint64_t stream_seed(uint64_t seed, uint64_t index);
    // The engine's next 64 bits.
    uint64_t next() { return m_engine(); }
    // Uniform in (0, 1], 53 bits.
    double uniform();
    // Standard normal (Marsaglia's polar method, both values of each pair used).
    double gaussian();

private:
    std::mt19937_64 m_engine;
    double m_spare = 0.0;
    bool m_hasSpare = false;
};
