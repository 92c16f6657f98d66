/*
 * Forwards the library's public transform calls to the any-length planner or straight to the
 * power-of-two kernel, holding no state itself.
 */
#include "lib_fft.h"

#include "lib_fft_any_length.h"
#include "lib_fft_kernel.h"

void lib_fft_t::forward(const lib_cplx_t* in, size_t n, double scale, lib_cplx_t* out)
{
    lib_fft_any_length_t::forward(in, n, scale, out);
}

void lib_fft_t::forward_sparse(const size_t* index, const lib_cplx_t* value, size_t count, size_t n, double scale,
                               lib_cplx_t* out)
{
    lib_fft_any_length_t::forward_sparse(index, value, count, n, scale, out);
}

void lib_fft_t::gather_bit_reversed(const lib_cplx_t* in, size_t len, lib_cplx_t* out, size_t n)
{
    // A null scale makes the gather copy values unmultiplied.
    lib_fft_kernel_t::gather_bit_reversed(in, len, out, n, nullptr);
}

void lib_fft_t::power_of_two(lib_cplx_t* data, size_t n, bool inverse)
{
    lib_fft_kernel_t::run(data, n, inverse);
}

void lib_fft_t::power_of_two_zero_tail(lib_cplx_t* data, size_t n, bool inverse)
{
    // The tail is found by halving: with n = 64 and only data[0..4] nonzero, the full stages run
    // on 16 points.
    lib_fft_kernel_t::run_zero_tail(data, n, inverse);
}
