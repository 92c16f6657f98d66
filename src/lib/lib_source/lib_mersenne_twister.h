#pragma once
// The 64-bit Mersenne Twister of the C++ standard (std::mt19937_64): the same numbers for
// the same seed, made 312 at a time in plain loops the compiler turns into vector code.
// The standard library's engine makes them one by one and took 7 ns a number here.

#include <cstddef>
#include <cstdint>

class lib_mersenne_twister_t {
public:
    explicit lib_mersenne_twister_t(uint64_t seed);

    uint64_t operator()()
    {
        if (m_next == N)
            _twist();
        return m_out[m_next++];
    }
    // The next `count` numbers, as many calls would give them.
    void fill(uint64_t* out, size_t count);

private:
    static constexpr size_t N = 312;
    static constexpr size_t M = 156;

    uint64_t m_state[N];
    uint64_t m_out[N];  // the tempered numbers of the present state
    size_t m_next = N;

    // The next state, and its numbers into m_out.
    void _twist();
};
