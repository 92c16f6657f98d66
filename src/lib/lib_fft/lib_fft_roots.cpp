#include "lib_fft_roots.h"

#include <cmath>

lib_fft_roots_t::lib_fft_roots_t(size_t n) : m_n(n == 0 ? 1 : n)
{
    m_shift = 0;
    while ((size_t(1) << (2 * m_shift)) < m_n)
        ++m_shift;
    m_split = size_t(1) << m_shift;
    m_low.resize(m_split);
    for (size_t k = 0; k < m_split; ++k)
        m_low[k] = root(k, m_n);
    m_high.resize(m_n / m_split + 1);
    for (size_t j = 0; j < m_high.size(); ++j)
        m_high[j] = root(j * m_split, m_n);
}

lib_cplx_t lib_fft_roots_t::root(size_t k, size_t n)
{
    k %= n;
    // Fold onto the nearer half turn so that the angle stays small and exact symmetries
    // (k = n/2, n/4 ...) come out as exact values of sine and cosine.
    const long double t = static_cast<long double>(k) / static_cast<long double>(n);
    const long double a = 2.0L * 3.141592653589793238462643383279502884L * (t > 0.5L ? 1.0L - t : t);
    const double c = static_cast<double>(std::cos(a));
    const double s = static_cast<double>(std::sin(a));
    return t > 0.5L ? lib_cplx_t(c, s) : lib_cplx_t(c, -s);
}
