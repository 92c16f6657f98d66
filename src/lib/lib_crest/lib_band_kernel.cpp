#include "lib_band_kernel.h"

#include <algorithm>
#include <cmath>

#include "lib_parallel.h"

#if defined(TARVEX_SIMD_X86)
#include <immintrin.h>
#endif

namespace {

constexpr double PI = 3.141592653589793238462643383279502884;
// Kaiser's rules fall a few decibels short at such depths: the window is made for this much more.
constexpr double DESIGN_MARGIN_DB = 6.0;
// Waveforms from this long take their pulses on two threads.
constexpr size_t PARALLEL_SAMPLES = size_t(1) << 18;

#if defined(TARVEX_SIMD_X86)

// One complex sample a register: x += (re, im) * (tap, tap).
void add_sse2(double* x, const double* twice, size_t count, __m128d c)
{
    for (size_t i = 0; i < 2 * count; i += 2)
        _mm_storeu_pd(x + i, _mm_add_pd(_mm_loadu_pd(x + i), _mm_mul_pd(c, _mm_loadu_pd(twice + i))));
}

// Two samples a register; the odd one left over goes the SSE2 way.
TARVEX_AVX2 void add_avx2(double* x, const double* twice, size_t count, __m128d c)
{
    const __m256d c2 = _mm256_broadcast_pd(&c);
    size_t i = 0;
    for (; i + 4 <= 2 * count; i += 4)
        _mm256_storeu_pd(x + i, _mm256_add_pd(_mm256_loadu_pd(x + i), _mm256_mul_pd(c2, _mm256_loadu_pd(twice + i))));
    // Plain SSE code follows: leave no upper state behind.
    _mm256_zeroupper();
    add_sse2(x + i, twice + i, count - i / 2, c);
}
#endif

}  // namespace

lib_band_kernel_t::lib_band_kernel_t(size_t half_band, size_t n)
{
    if (n == 0)
        return;
    // Cycles a sample: the band ends half a line before the first line outside it.
    const double edge = (static_cast<double>(half_band) + 0.5) / static_cast<double>(n);
    const double transition = TRANSITION_SHARE * edge;
    const double cutoff = edge - transition / 2.0;
    // Kaiser's rules for the window's shape and length at this attenuation and transition.
    const double design_db = STOPBAND_DB + DESIGN_MARGIN_DB;
    const double beta = 0.1102 * (design_db - 8.7);
    const double length = (design_db - 7.95) / (2.285 * 2.0 * PI * transition);
    const double half = std::ceil(length / 2.0);
    if (!(half < static_cast<double>(n) / 4.0))
        return;
    m_half = static_cast<size_t>(half);
    m_twice.resize(2 * (2 * m_half + 1));
    const double norm = std::cyl_bessel_i(0.0, beta);
    for (size_t i = 0; i <= m_half; ++i) {
        const double m = static_cast<double>(i);
        const double r = m / half;
        const double window = std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - r * r)) / norm;
        const double arg = 2.0 * PI * cutoff * m;
        const double sinc = i == 0 ? 1.0 : std::sin(arg) / arg;
        for (const size_t at : {m_half + i, m_half - i})
            m_twice[2 * at] = m_twice[2 * at + 1] = window * sinc;
    }
}

void lib_band_kernel_t::_add_span(lib_simd_t::isa_t isa, lib_cplx_t* x, const double* twice,
                                  size_t count, lib_cplx_t c)
{
    double* d = reinterpret_cast<double*>(x);
#if defined(TARVEX_SIMD_X86)
    const __m128d c1 = _mm_set_pd(c.imag(), c.real());
    if (isa == lib_simd_t::isa_t::AVX2 && lib_simd_t::supported(isa))
        add_avx2(d, twice, count, c1);
    else
        add_sse2(d, twice, count, c1);
#else
    (void)isa;
    for (size_t i = 0; i < 2 * count; i += 2) {
        d[i] += c.real() * twice[i];
        d[i + 1] += c.imag() * twice[i + 1];
    }
#endif
}

void lib_band_kernel_t::add(lib_iq_data_arr_t& x, const std::vector<size_t>& at, const lib_iq_data_arr_t& change) const
{
    static const lib_simd_t::isa_t isa = lib_simd_t::active();
    add(isa, x, at, change);
}

void lib_band_kernel_t::add(lib_simd_t::isa_t isa, lib_iq_data_arr_t& x, const std::vector<size_t>& at,
                            const lib_iq_data_arr_t& change) const
{
    // Each half of the waveform takes every pulse's part in it, pulse after pulse: a sample
    // gets its terms in the same order either way.
    lib_parallel_t::in_halves(x.size(), x.size() >= PARALLEL_SAMPLES, [&](size_t lo, size_t hi, size_t) {
        const size_t n = x.size(), length = m_twice.size() / 2;
        for (size_t i = 0; i < at.size(); ++i) {
            // The pulse's first sample; past the waveform's end it goes on from its start.
            const size_t first = (at[i] + n - m_half) % n;
            const size_t before_end = std::min(length, n - first);
            _add_run(isa, x, first, first + before_end, 0, lo, hi, change[i]);
            _add_run(isa, x, 0, length - before_end, before_end, lo, hi, change[i]);
        }
    });
}

void lib_band_kernel_t::_add_run(lib_simd_t::isa_t isa, lib_iq_data_arr_t& x, size_t from, size_t to,
                                 size_t tap, size_t lo, size_t hi, lib_cplx_t c) const
{
    const size_t first = std::max(from, lo), last = std::min(to, hi);
    if (first < last)
        _add_span(isa, x.data() + first, m_twice.data() + 2 * (tap + first - from), last - first, c);
}
