#include "lib_fft_butterflies.h"

#if defined(TARVEX_SIMD_X86)
#include <immintrin.h>
#endif

namespace {

// t = w*b written out (the finite-value result of the complex product), then a+t, a-t.
inline void butterfly(lib_cplx_t& a, lib_cplx_t& b, const lib_cplx_t& w)
{
    const double wr = w.real(), wi = w.imag();
    const double br = b.real(), bi = b.imag();
    const double tr = wr * br - wi * bi;
    const double ti = wr * bi + wi * br;
    const double ar = a.real(), ai = a.imag();
    b = lib_cplx_t(ar - tr, ai - ti);
    a = lib_cplx_t(ar + tr, ai + ti);
}

void radix2_scalar(lib_cplx_t* a, lib_cplx_t* b, const lib_cplx_t* w, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        butterfly(a[k], b[k], w[k]);
}

void radix4_scalar(lib_cplx_t* p, size_t h, const lib_cplx_t* w1, const lib_cplx_t* w2a, const lib_cplx_t* w2b,
                   size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        lib_cplx_t x0 = p[k], x1 = p[k + h], x2 = p[k + 2 * h], x3 = p[k + 3 * h];
        butterfly(x0, x1, w1[k]);
        butterfly(x2, x3, w1[k]);
        butterfly(x0, x2, w2a[k]);
        butterfly(x1, x3, w2b[k]);
        p[k] = x0;
        p[k + h] = x1;
        p[k + 2 * h] = x2;
        p[k + 3 * h] = x3;
    }
}

#ifdef TARVEX_SIMD_X86

// One complex number per register. SSE2 has no add-subtract: the product is
// wr*b + (-wi, wi)*swap(b), and x + (-y) is x - y exactly.
struct sse2_t {
    static __m128d load(const lib_cplx_t* z) { return _mm_loadu_pd(reinterpret_cast<const double*>(z)); }
    static void store(lib_cplx_t* z, __m128d v) { _mm_storeu_pd(reinterpret_cast<double*>(z), v); }
    static void butterfly(__m128d& a, __m128d& b, __m128d w)
    {
        const __m128d wr = _mm_unpacklo_pd(w, w);
        const __m128d wi = _mm_xor_pd(_mm_unpackhi_pd(w, w), _mm_set_pd(0.0, -0.0));  // (-wi, wi)
        const __m128d t = _mm_add_pd(_mm_mul_pd(wr, b), _mm_mul_pd(wi, _mm_shuffle_pd(b, b, 1)));
        b = _mm_sub_pd(a, t);
        a = _mm_add_pd(a, t);
    }
};

__attribute__((always_inline)) inline void radix2_one(lib_cplx_t* a, lib_cplx_t* b, const lib_cplx_t* w)
{
    __m128d x = sse2_t::load(a), y = sse2_t::load(b);
    sse2_t::butterfly(x, y, sse2_t::load(w));
    sse2_t::store(a, x);
    sse2_t::store(b, y);
}

__attribute__((always_inline)) inline void radix4_one(lib_cplx_t* p, size_t h, const lib_cplx_t* w1,
                                                      const lib_cplx_t* w2a, const lib_cplx_t* w2b, size_t k)
{
    __m128d x0 = sse2_t::load(p + k), x1 = sse2_t::load(p + k + h);
    __m128d x2 = sse2_t::load(p + k + 2 * h), x3 = sse2_t::load(p + k + 3 * h);
    const __m128d v1 = sse2_t::load(w1 + k);
    sse2_t::butterfly(x0, x1, v1);
    sse2_t::butterfly(x2, x3, v1);
    sse2_t::butterfly(x0, x2, sse2_t::load(w2a + k));
    sse2_t::butterfly(x1, x3, sse2_t::load(w2b + k));
    sse2_t::store(p + k, x0);
    sse2_t::store(p + k + h, x1);
    sse2_t::store(p + k + 2 * h, x2);
    sse2_t::store(p + k + 3 * h, x3);
}

void radix2_sse2(lib_cplx_t* a, lib_cplx_t* b, const lib_cplx_t* w, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        radix2_one(a + k, b + k, w + k);
}

void radix4_sse2(lib_cplx_t* p, size_t h, const lib_cplx_t* w1, const lib_cplx_t* w2a, const lib_cplx_t* w2b,
                 size_t count)
{
    for (size_t k = 0; k < count; ++k)
        radix4_one(p, h, w1, w2a, w2b, k);
}

// Two complex numbers (two consecutive k) per register; the odd one left over goes the
// SSE2 way (as VEX instructions, inlined). Only AVX2 is enabled here, not FMA, so no
// multiply-add can be fused. Each entry point clears the upper register halves before it
// returns: the compiler does not do it for target-attribute functions here, and legacy
// SSE code run afterwards (the maths library) would pay a transition on every instruction.

TARVEX_AVX2 inline __m256d load2(const lib_cplx_t* z) { return _mm256_loadu_pd(reinterpret_cast<const double*>(z)); }
TARVEX_AVX2 inline void store2(lib_cplx_t* z, __m256d v) { _mm256_storeu_pd(reinterpret_cast<double*>(z), v); }

TARVEX_AVX2 inline void butterfly2(__m256d& a, __m256d& b, __m256d w)
{
    const __m256d wr = _mm256_movedup_pd(w);           // (wr, wr) per number
    const __m256d wi = _mm256_permute_pd(w, 0xF);      // (wi, wi)
    const __m256d bs = _mm256_permute_pd(b, 0x5);      // (bi, br)
    // (wr*br - wi*bi, wr*bi + wi*br)
    const __m256d t = _mm256_addsub_pd(_mm256_mul_pd(wr, b), _mm256_mul_pd(wi, bs));
    b = _mm256_sub_pd(a, t);
    a = _mm256_add_pd(a, t);
}

TARVEX_AVX2 inline void radix2_avx2(lib_cplx_t* a, lib_cplx_t* b, const lib_cplx_t* w, size_t count)
{
    size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        __m256d x = load2(a + k), y = load2(b + k);
        butterfly2(x, y, load2(w + k));
        store2(a + k, x);
        store2(b + k, y);
    }
    for (; k < count; ++k)
        radix2_one(a + k, b + k, w + k);
}

TARVEX_AVX2 inline void radix4_avx2(lib_cplx_t* p, size_t h, const lib_cplx_t* w1, const lib_cplx_t* w2a,
                                    const lib_cplx_t* w2b, size_t count)
{
    size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        __m256d x0 = load2(p + k), x1 = load2(p + k + h), x2 = load2(p + k + 2 * h), x3 = load2(p + k + 3 * h);
        const __m256d v1 = load2(w1 + k);
        butterfly2(x0, x1, v1);
        butterfly2(x2, x3, v1);
        butterfly2(x0, x2, load2(w2a + k));
        butterfly2(x1, x3, load2(w2b + k));
        store2(p + k, x0);
        store2(p + k + h, x1);
        store2(p + k + 2 * h, x2);
        store2(p + k + 3 * h, x3);
    }
    for (; k < count; ++k)
        radix4_one(p, h, w1, w2a, w2b, k);
}

// Stages 1 and 2 of four neighbouring points, two groups' worth of registers at a time:
// the pairs (0,1), (2,3) then (0,2), (1,3) are brought into matching lanes by swapping
// 128-bit halves, so the arithmetic per butterfly is still butterfly2's.
TARVEX_AVX2 void first_two_stages_avx2(lib_cplx_t* a, size_t len, const lib_cplx_t* w1, const lib_cplx_t* w2)
{
    const __m256d v1 = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(w1));  // (w1, w1)
    const __m256d v2 = load2(w2);                                                     // (w2a, w2b)
    for (size_t g = 0; g < len; g += 4) {
        const __m256d p01 = load2(a + g), p23 = load2(a + g + 2);
        __m256d x02 = _mm256_permute2f128_pd(p01, p23, 0x20);  // (x0, x2)
        __m256d x13 = _mm256_permute2f128_pd(p01, p23, 0x31);  // (x1, x3)
        butterfly2(x02, x13, v1);
        __m256d x01 = _mm256_permute2f128_pd(x02, x13, 0x20);  // (x0, x1)
        __m256d x23 = _mm256_permute2f128_pd(x02, x13, 0x31);  // (x2, x3)
        butterfly2(x01, x23, v2);
        store2(a + g, x01);
        store2(a + g + 2, x23);
    }
}

TARVEX_AVX2 void radix4_block_avx2(lib_cplx_t* a, size_t len, size_t half, const lib_cplx_t* w1,
                                   const lib_cplx_t* w2)
{
    if (half == 1) {
        first_two_stages_avx2(a, len, w1, w2);
    } else {
        for (size_t g = 0; g < len; g += 4 * half)
            radix4_avx2(a + g, half, w1, w2, w2 + half, half);
    }
    _mm256_zeroupper();
}

TARVEX_AVX2 void radix2_block_avx2(lib_cplx_t* a, size_t len, size_t half, const lib_cplx_t* w)
{
    for (size_t g = 0; g < len; g += 2 * half)
        radix2_avx2(a + g, a + g + half, w, half);
    _mm256_zeroupper();
}

TARVEX_AVX2 void radix2_run_avx2(lib_cplx_t* a, lib_cplx_t* b, const lib_cplx_t* w, size_t count)
{
    radix2_avx2(a, b, w, count);
    _mm256_zeroupper();
}

TARVEX_AVX2 void radix4_run_avx2(lib_cplx_t* p, size_t h, const lib_cplx_t* w1, const lib_cplx_t* w2a,
                                 const lib_cplx_t* w2b, size_t count)
{
    radix4_avx2(p, h, w1, w2a, w2b, count);
    _mm256_zeroupper();
}

#endif  // TARVEX_SIMD_X86

}  // namespace

void lib_fft_butterflies_t::radix2(isa_t isa, lib_cplx_t* a, lib_cplx_t* b, const lib_cplx_t* w, size_t count)
{
#ifdef TARVEX_SIMD_X86
    if (isa == isa_t::AVX2)
        return radix2_run_avx2(a, b, w, count);
    if (isa == isa_t::SSE2)
        return radix2_sse2(a, b, w, count);
#endif
    (void)isa;
    radix2_scalar(a, b, w, count);
}

void lib_fft_butterflies_t::radix4(isa_t isa, lib_cplx_t* p, size_t h, const lib_cplx_t* w1, const lib_cplx_t* w2a,
                                   const lib_cplx_t* w2b, size_t count)
{
#ifdef TARVEX_SIMD_X86
    if (isa == isa_t::AVX2)
        return radix4_run_avx2(p, h, w1, w2a, w2b, count);
    if (isa == isa_t::SSE2)
        return radix4_sse2(p, h, w1, w2a, w2b, count);
#endif
    (void)isa;
    radix4_scalar(p, h, w1, w2a, w2b, count);
}

void lib_fft_butterflies_t::radix2_block(isa_t isa, lib_cplx_t* a, size_t len, size_t half, const lib_cplx_t* w)
{
#ifdef TARVEX_SIMD_X86
    if (isa == isa_t::AVX2)
        return radix2_block_avx2(a, len, half, w);
#endif
    for (size_t g = 0; g < len; g += 2 * half)
        radix2(isa, a + g, a + g + half, w, half);
}

void lib_fft_butterflies_t::radix4_block(isa_t isa, lib_cplx_t* a, size_t len, size_t half, const lib_cplx_t* w1,
                                         const lib_cplx_t* w2)
{
#ifdef TARVEX_SIMD_X86
    if (isa == isa_t::AVX2)
        return radix4_block_avx2(a, len, half, w1, w2);
    if (isa == isa_t::SSE2) {
        for (size_t g = 0; g < len; g += 4 * half)
            radix4_sse2(a + g, half, w1, w2, w2 + half, half);
        return;
    }
#endif
    for (size_t g = 0; g < len; g += 4 * half)
        radix4_scalar(a + g, half, w1, w2, w2 + half, half);
}
