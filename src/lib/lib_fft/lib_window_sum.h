#pragma once
// A matched filter's output at one instant: the sum of h[k] * p[-k] for k < t (p points at
// the newest sample under the window). Four partial sums run side by side, over the taps
// k = 0, 1, 2, 3 (mod 4), each added in tap order, and end as (s0 + s1) + (s2 + s3); the
// vector variants perform exactly this arithmetic without fused multiply-add, so they give
// the same bits. Pointers need no particular alignment.

#include "lib_fft_butterflies.h"
#include "lib_types.h"

class lib_window_sum_t {
public:
    // With the instruction set the FFT uses (TARVEX_FFT_ISA forces it).
    static lib_cplx_t sum(const double* h, const lib_cplx_t* p, long t);
    // With the given set; SCALAR takes the same path as SSE2 on x86-64, where SSE2 is always
    // there.
    static lib_cplx_t sum(lib_simd_t::isa_t isa, const double* h, const lib_cplx_t* p, long t);
};
