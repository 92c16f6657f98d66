#pragma once
// Butterfly engine behind lib_fourier_transform_t: the radix-2 decimation-in-time FFT with
// the textbook butterfly t = w*b, b' = a - t, a' = a + t. Only the visiting order of
// independent butterflies changes: small blocks run all their stages while they sit in
// cache, and the large stages are taken two at a time (each butterfly computed exactly as
// in its own stage) to halve the passes over memory.

#include <cstddef>

#include "lib_fft_butterflies.h"
#include "lib_fft_twiddle.h"
#include "lib_types.h"

class lib_fft_kernel_t {
public:
    // out[i] = in[bitrev(i)] * scale (a complex product with (scale, 0) when scaled),
    // zero for bitrev(i) >= len; n is a power of two >= 16.
    static void gather_bit_reversed(const lib_cplx_t* in, size_t len, lib_cplx_t* out, size_t n,
                                    const double* scale);
    // Runs every stage on data already in bit-reversed order (inverse: conjugate twiddles).
    static void run(lib_cplx_t* data, size_t n, bool inverse);
    // The same with the butterflies of one instruction set (it must be supported).
    static void run(lib_cplx_t* data, size_t n, bool inverse, lib_simd_t::isa_t isa);
    // The same with a table already fetched (lib_fft_twiddle_t::get(m) for some m >= n): many
    // short transforms in a row then take the table's lock once, not once each.
    static void run(lib_cplx_t* data, size_t n, bool inverse, lib_simd_t::isa_t isa,
                    const lib_fft_twiddle_t& table);
    // run() for data whose bit-reversed order may end in a run of +0 values (a zero-stuffed,
    // zero-padded block): the same bits with the butterflies on all-zero groups left out.
    static void run_zero_tail(lib_cplx_t* data, size_t n, bool inverse);
    static void run_zero_tail(lib_cplx_t* data, size_t n, bool inverse, lib_simd_t::isa_t isa);
};
