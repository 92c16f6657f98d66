#include "lib_mersenne_twister.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t UPPER = 0xffffffff80000000ULL;
constexpr uint64_t LOWER = 0x7fffffffULL;
constexpr uint64_t MATRIX = 0xb5026f5aa96619e9ULL;

// One word of the recurrence, without a branch on the low bit.
inline uint64_t mix(uint64_t far, uint64_t here, uint64_t next)
{
    const uint64_t y = (here & UPPER) | (next & LOWER);
    return far ^ (y >> 1) ^ ((0 - (y & 1)) & MATRIX);
}

// The next state of s and its tempered numbers into out. Made for AVX-512, AVX2 and the
// baseline, chosen at load time (whole-number operations: the same numbers in each).
__attribute__((target_clones("avx512f", "avx2", "default"))) void twist(uint64_t* s, uint64_t* __restrict out)
{
    constexpr size_t N = 312, M = 156;
    // Three runs so that no index wraps: the first reads words not yet renewed, the second
    // words the first renewed (156 back, so vectors never overlap a word being written).
    for (size_t i = 0; i < N - M; ++i)
        s[i] = mix(s[i + M], s[i], s[i + 1]);
    for (size_t i = N - M; i < N - 1; ++i)
        s[i] = mix(s[i + M - N], s[i], s[i + 1]);
    s[N - 1] = mix(s[M - 1], s[N - 1], s[0]);
    for (size_t i = 0; i < N; ++i) {
        uint64_t y = s[i];
        y ^= (y >> 29) & 0x5555555555555555ULL;
        y ^= (y << 17) & 0x71d67fffeda60000ULL;
        y ^= (y << 37) & 0xfff7eee000000000ULL;
        y ^= y >> 43;
        out[i] = y;
    }
}

}  // namespace

lib_mersenne_twister_t::lib_mersenne_twister_t(uint64_t seed)
{
    m_state[0] = seed;
    for (size_t i = 1; i < N; ++i)
        m_state[i] = 6364136223846793005ULL * (m_state[i - 1] ^ (m_state[i - 1] >> 62)) + i;
}

void lib_mersenne_twister_t::_twist()
{
    twist(m_state, m_out);
    m_next = 0;
}

void lib_mersenne_twister_t::fill(uint64_t* out, size_t count)
{
    while (count > 0) {
        if (m_next == N)
            _twist();
        const size_t take = std::min(count, N - m_next);
        std::memcpy(out, m_out + m_next, take * sizeof(uint64_t));
        m_next += take;
        out += take;
        count -= take;
    }
}
