#pragma once
// The FFT's butterfly loops in three instruction sets. Every variant performs, per
// butterfly, exactly the scalar arithmetic t = w*b (tr = wr*br - wi*bi, ti = wr*bi + wi*br),
// a' = a + t, b' = a - t, in the same operation order and without fused multiply-add, so
// all give identical bits; only how many butterflies one instruction carries differs.
// Twiddles are contiguous per k; pointers need no particular alignment.

#include <cstddef>

#include "lib_simd.h"
#include "lib_types.h"

class lib_fft_butterflies_t {
public:
    using isa_t = lib_simd_t::isa_t;

    // One stage: butterfly(a[k], b[k], w[k]) for k < count.
    static void radix2(isa_t isa, lib_cplx_t* a, lib_cplx_t* b, const lib_cplx_t* w, size_t count);
    // Two stages on the points p[k], p[k+h], p[k+2h], p[k+3h] for k < count: the pairs
    // (0,1) and (2,3) with w1[k], then (0,2) with w2a[k] and (1,3) with w2b[k].
    static void radix4(isa_t isa, lib_cplx_t* p, size_t h, const lib_cplx_t* w1, const lib_cplx_t* w2a,
                       const lib_cplx_t* w2b, size_t count);
    // Every group of a[0, len): stage `half` alone (radix2_block, twiddles w[0, half)) or
    // stages half and 2*half together (radix4_block, w1[0, half), w2[0, 2*half)). One call
    // per block instead of per group; the first stages pair points within one register.
    static void radix2_block(isa_t isa, lib_cplx_t* a, size_t len, size_t half, const lib_cplx_t* w);
    static void radix4_block(isa_t isa, lib_cplx_t* a, size_t len, size_t half, const lib_cplx_t* w1,
                             const lib_cplx_t* w2);
};
