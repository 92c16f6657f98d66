#include "lib_fft_bluestein.h"

#include <algorithm>

#include "lib_common.h"
#include "lib_fft_kernel.h"
#include "lib_fft_roots.h"
#include "lib_parallel.h"

lib_fft_bluestein_t::lib_fft_bluestein_t(size_t n) : m_n(n == 0 ? 1 : n)
{
    m_l = 16;
    while (m_l < 2 * m_n - 1)
        m_l *= 2;
    // exp(-i pi k^2/n) is the root of order 2n at k^2 mod 2n, exact in whole numbers.
    const lib_fft_roots_t roots(2 * m_n);
    const unsigned long long twice = 2ULL * m_n;
    m_chirp.resize(m_n);
    for (size_t k = 0; k < m_n; ++k)
        m_chirp[k] = roots(static_cast<size_t>((static_cast<unsigned long long>(k) * k) % twice));

    lib_iq_data_arr_t b(m_l, lib_cplx_t(0.0, 0.0));
    b[0] = std::conj(m_chirp[0]);
    for (size_t k = 1; k < m_n; ++k)
        b[k] = b[m_l - k] = std::conj(m_chirp[k]);
    const double scale = 1.0 / static_cast<double>(m_l);
    m_response.resize(m_l);
    lib_fft_kernel_t::gather_bit_reversed(b.data(), m_l, m_response.data(), m_l, &scale);
    lib_fft_kernel_t::run(m_response.data(), m_l, false);
}

void lib_fft_bluestein_t::run(lib_cplx_t* data, size_t stride, lib_cplx_t* scratch) const
{
    lib_cplx_t* a = scratch;
    lib_cplx_t* b = scratch + m_l;
    // Where the kernel shares its stages between two threads, the passes around it do too
    // (each value's arithmetic is the same either way).
    const bool parallel = m_l >= PARALLEL_LENGTH;
    lib_parallel_t::in_two(m_n, parallel, [&](size_t k0, size_t k1) {
        for (size_t k = k0; k < k1; ++k)
            a[k] = lib_common_t::cplx_mul(data[k * stride], m_chirp[k]);
    });
    lib_fft_kernel_t::gather_bit_reversed(a, m_n, b, m_l, nullptr);
    lib_fft_kernel_t::run(b, m_l, false);
    lib_parallel_t::in_two(m_l, parallel, [&](size_t k0, size_t k1) {
        for (size_t k = k0; k < k1; ++k)
            b[k] = lib_common_t::cplx_mul(b[k], m_response[k]);
    });
    lib_fft_kernel_t::gather_bit_reversed(b, m_l, a, m_l, nullptr);
    lib_fft_kernel_t::run(a, m_l, true);
    lib_parallel_t::in_two(m_n, parallel, [&](size_t k0, size_t k1) {
        for (size_t k = k0; k < k1; ++k)
            data[k * stride] = lib_common_t::cplx_mul(a[k], m_chirp[k]);
    });
}
