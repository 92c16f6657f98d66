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
    return static_cast<double>((m_engine() >> 11) + 1) * 0x1.0p-53;
}

double lib_random_t::gaussian()
{
    if (m_hasSpare) {
        m_hasSpare = false;
        return m_spare;
    }
    const double r = std::sqrt(-2.0 * std::log(uniform()));
    const double a = 6.283185307179586476925286766559 * uniform();
    m_spare = r * std::sin(a);
    m_hasSpare = true;
    return r * std::cos(a);
}
