#include "lib_window_sum.h"

#if defined(TARVEX_SIMD_X86)
#include <immintrin.h>
#endif

namespace {

#if defined(TARVEX_SIMD_X86)

// The four partial sums from tap `k` on, then combined. One register carries (re, im).
lib_cplx_t finish_sse2(const double* h, const double* z, long k, long t, __m128d acc0, __m128d acc1, __m128d acc2,
                       __m128d acc3)
{
    auto term = [h, z](long j) { return _mm_mul_pd(_mm_set1_pd(h[j]), _mm_loadu_pd(z - 2 * j)); };
    for (; k + 4 <= t; k += 4) {
        acc0 = _mm_add_pd(acc0, term(k));
        acc1 = _mm_add_pd(acc1, term(k + 1));
        acc2 = _mm_add_pd(acc2, term(k + 2));
        acc3 = _mm_add_pd(acc3, term(k + 3));
    }
    for (; k < t; ++k)
        acc0 = _mm_add_pd(acc0, term(k));
    const __m128d sum = _mm_add_pd(_mm_add_pd(acc0, acc1), _mm_add_pd(acc2, acc3));
    double out[2];
    _mm_storeu_pd(out, sum);
    return {out[0], out[1]};
}

// Two terms per register: the older sample lies lower in memory, so one load gives
// (term k+1 | term k) and the taps are arranged to match.
TARVEX_AVX2 lib_cplx_t sum_avx2(const double* h, const double* z, long t)
{
    __m256d acc10 = _mm256_setzero_pd(), acc32 = acc10;
    long k = 0;
    for (; k + 4 <= t; k += 4) {
        const __m256d h4 = _mm256_loadu_pd(h + k);
        const __m256d h10 = _mm256_permute4x64_pd(h4, 0x05);  // h[k+1] h[k+1] h[k] h[k]
        const __m256d h32 = _mm256_permute4x64_pd(h4, 0xAF);  // h[k+3] h[k+3] h[k+2] h[k+2]
        acc10 = _mm256_add_pd(acc10, _mm256_mul_pd(h10, _mm256_loadu_pd(z - 2 * k - 2)));
        acc32 = _mm256_add_pd(acc32, _mm256_mul_pd(h32, _mm256_loadu_pd(z - 2 * k - 6)));
    }
    const __m128d acc0 = _mm256_extractf128_pd(acc10, 1), acc1 = _mm256_castpd256_pd128(acc10);
    const __m128d acc2 = _mm256_extractf128_pd(acc32, 1), acc3 = _mm256_castpd256_pd128(acc32);
    // Plain SSE code follows (here and in the caller): leave no upper state behind.
    _mm256_zeroupper();
    return finish_sse2(h, z, k, t, acc0, acc1, acc2, acc3);
}
#endif

}  // namespace

lib_cplx_t lib_window_sum_t::sum(const double* h, const lib_cplx_t* p, long t)
{
    static const lib_simd_t::isa_t isa = lib_simd_t::active();
    return sum(isa, h, p, t);
}

lib_cplx_t lib_window_sum_t::sum(lib_simd_t::isa_t isa, const double* h, const lib_cplx_t* p, long t)
{
#if defined(TARVEX_SIMD_X86)
    const double* z = reinterpret_cast<const double*>(p);
    if (isa == lib_simd_t::isa_t::AVX2 && lib_simd_t::supported(isa))
        return sum_avx2(h, z, t);
    const __m128d zero = _mm_setzero_pd();
    return finish_sse2(h, z, 0, t, zero, zero, zero, zero);
#else
    (void)isa;
    double re = 0, im = 0;
    for (long k = 0; k < t; ++k) {
        re += h[k] * p[-k].real();
        im += h[k] * p[-k].imag();
    }
    return {re, im};
#endif
}
