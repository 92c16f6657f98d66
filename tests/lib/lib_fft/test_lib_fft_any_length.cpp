#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "lib_fft_any_length.h"
#include "lib_fft_bluestein.h"
#include "lib_fft_mixed_radix.h"
#include "lib_fourier_transform.h"
#include "test_signals.h"

namespace {

using test_signals::random_signal;

// The definition, summed in long double with exactly reduced angles.
std::vector<std::complex<long double>> direct_dft(const lib_iq_data_arr_t& x)
{
    const size_t n = x.size();
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<std::complex<long double>> w(n), out(n);
    for (size_t e = 0; e < n; ++e)
        w[e] = std::polar(1.0L, -2 * pi * static_cast<long double>(e) / static_cast<long double>(n));
    for (size_t k = 0; k < n; ++k) {
        std::complex<long double> s = 0;
        for (size_t j = 0, e = 0; j < n; ++j, e = (e + k) % n)
            s += std::complex<long double>(x[j].real(), x[j].imag()) * w[e];
        out[k] = s;
    }
    return out;
}

// Largest error over the spectrum, relative to its RMS line.
double relative_error(const lib_iq_data_arr_t& got, const std::vector<std::complex<long double>>& want)
{
    long double err = 0, power = 0;
    for (size_t k = 0; k < want.size(); ++k) {
        err = std::max(err, std::abs(std::complex<long double>(got[k].real(), got[k].imag()) - want[k]));
        power += std::norm(want[k]);
    }
    return static_cast<double>(err / std::sqrt(power / want.size()));
}

}  // namespace

// Every kind of length: tiny ones, the twos below the kernel, small odd primes, the generic
// radix, four-step splits (2^k times 3, 5, 7), a prime beyond the radices (chirp-z alone and
// under a power of two), and a power of two through the kernel.
TEST(lib_fft_any_length, matches_the_definition_at_awkward_lengths)
{
    for (size_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 15u, 49u, 121u, 11u * 13u * 4u, 59u * 3u, 210u,
                     1680u, 3u * 5u * 7u * 32u, 125u * 16u, 67u, 1009u, 257u * 16u, 1031u, 2u * 1031u, 1024u}) {
        const auto x = random_signal(n, static_cast<unsigned>(n));
        lib_iq_data_arr_t out(n);
        lib_fft_any_length_t::forward(x.data(), n, 1.0, out.data());
        EXPECT_LT(relative_error(out, direct_dft(x)), 1e-13) << n;
    }
}

TEST(lib_fft_any_length, power_of_two_is_the_kernel_bit_for_bit)
{
    const auto x = random_signal(4096, 7);
    lib_iq_data_arr_t ours(4096), kernel;
    lib_fft_any_length_t::forward(x.data(), x.size(), 0.25, ours.data());
    lib_iq_data_arr_t scaled(x);
    for (auto& z : scaled)
        z = {z.real() * 0.25, z.imag() * 0.25};
    lib_fourier_transform_t::fft(scaled, kernel);
    EXPECT_EQ(ours, kernel);
}

TEST(lib_fft_any_length, radices_and_chirp_z_agree_on_a_tone)
{
    // A whole-cycle tone lands on one line, whichever road the length takes.
    for (size_t n : {3u * 3125u, 61u * 16u, 4099u * 16u, 100003u}) {
        lib_iq_data_arr_t x(n);
        const size_t bin = n / 3 + 1;
        for (size_t j = 0; j < n; ++j)
            x[j] = std::polar(1.0, 2 * M_PI * static_cast<double>((j * bin) % n) / static_cast<double>(n));
        lib_iq_data_arr_t out(n);
        lib_fft_any_length_t::forward(x.data(), n, 1.0 / static_cast<double>(n), out.data());
        double leak = 0;
        for (size_t k = 0; k < n; ++k)
            if (k != bin)
                leak = std::max(leak, std::abs(out[k]));
        EXPECT_NEAR(std::abs(out[bin]), 1.0, 1e-12) << n;
        EXPECT_LT(leak, 1e-12) << n;
    }
}

// A sparse input gives the dense transform's very bits: the paths through the kernel alone,
// the four-step split, the small radices alone and the chirp-z; a few places or many.
TEST(lib_fft_any_length, sparse_input_gives_the_dense_bits)
{
    for (size_t n : {16u, 4096u, 3125u * 32u, 1680u, 1031u, 1031u * 16u, 7u}) {
        for (size_t step : {size_t(1), size_t(3), n / 5 + 1}) {
            const auto values = random_signal(n, static_cast<unsigned>(n + step));
            lib_iq_data_arr_t dense(n), sparse_values;
            std::vector<size_t> at;
            for (size_t j = step / 2; j < n; j += step) {
                dense[j] = values[j];
                at.push_back(j);
                sparse_values.push_back(values[j]);
            }
            lib_iq_data_arr_t want(n), got(n, lib_cplx_t(9.0, 9.0));
            lib_fft_any_length_t::forward(dense.data(), n, 0.3, want.data());
            lib_fft_any_length_t::forward_sparse(at.data(), sparse_values.data(), at.size(), n, 0.3, got.data());
            EXPECT_EQ(0, std::memcmp(want.data(), got.data(), n * sizeof(lib_cplx_t))) << n << " every " << step;
        }
    }
}
