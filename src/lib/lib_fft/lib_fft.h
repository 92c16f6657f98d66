#pragma once
// The library's transforms, for every caller outside lib_fft: a DFT at any length, one of an
// array that is zero but at a few places, and the power-of-two kernel with its bit-reversed
// gather (for block convolution, which pads and multiplies between the passes). How each is
// computed (radix-2 kernel, mixed radix, chirp-z, the instruction set) stays inside lib_fft;
// the display spectrum is lib_fourier_transform_t's.

#include <cstddef>

#include "lib_types.h"

class lib_fft_t {
public:
    // out[k] = sum_j (scale * in[j]) exp(-2 pi i j k / n); out holds n values, apart from in.
    static void forward(const lib_cplx_t* in, size_t n, double scale, lib_cplx_t* out);
    // forward() of an array that is zero but at `count` places (index[i] < n holds value[i],
    // each place once), to the same bits: the caller needs no full-size input.
    static void forward_sparse(const size_t* index, const lib_cplx_t* value, size_t count, size_t n, double scale,
                               lib_cplx_t* out);
    // out[i] = in[bitrev(i)], zero for bitrev(i) >= len; n a power of two >= 16.
    static void gather_bit_reversed(const lib_cplx_t* in, size_t len, lib_cplx_t* out, size_t n);
    // The power-of-two transform of data already in bit-reversed order (inverse: conjugate
    // twiddles, no 1/n), and the same for data that may end in a run of +0 values (the same
    // bits, the butterflies on all-zero groups left out).
    static void power_of_two(lib_cplx_t* data, size_t n, bool inverse);
    static void power_of_two_zero_tail(lib_cplx_t* data, size_t n, bool inverse);
};
