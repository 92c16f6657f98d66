#pragma once
// The pseudo-random numbers of the impairments: the standard's 64-bit Mersenne Twister
// (its sequence is fixed by the C++ standard) and a Gaussian transform of our own on
// repeatable arithmetic (the standard library's normal distribution differs between
// implementations, and the C library's logarithm and sine between processors), so that a
// seed gives the same numbers on every machine.

#include <cstddef>
#include <cstdint>

#include "lib_mersenne_twister.h"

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
    // Standard normal (Box-Muller, both values of each pair used).
    double gaussian();
    // `count` standard normal values, the same as `count` calls of gaussian().
    void gaussians(double* out, size_t count);

private:
    lib_mersenne_twister_t m_engine;
    double m_spare = 0.0;
    bool m_hasSpare = false;
};
