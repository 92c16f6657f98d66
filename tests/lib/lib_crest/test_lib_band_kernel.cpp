#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "lib_band_kernel.h"
#include "lib_fft_any_length.h"

namespace {

using isa_t = lib_simd_t::isa_t;

// The pulses written out, one after another: each sample gets its terms in pulse order.
lib_iq_data_arr_t reference(lib_iq_data_arr_t x, const lib_band_kernel_t& k, const std::vector<size_t>& at,
                            const lib_iq_data_arr_t& change)
{
    const long n = static_cast<long>(x.size()), half = static_cast<long>(k.half_length());
    for (size_t i = 0; i < at.size(); ++i)
        for (long m = -half; m <= half; ++m) {
            lib_cplx_t& z = x[static_cast<size_t>(((static_cast<long>(at[i]) + m) % n + n) % n)];
            z = {z.real() + change[i].real() * k.tap(m), z.imag() + change[i].imag() * k.tap(m)};
        }
    return x;
}

bool same_bits(const lib_iq_data_arr_t& a, const lib_iq_data_arr_t& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(lib_cplx_t)) == 0;
}

}  // namespace

// The pulse is 1 at its centre and its lines outside the band are 150 dB below its largest,
// for wide and narrow bands, odd and even lengths.
TEST(lib_band_kernel, holds_its_lines_inside_the_band)
{
    struct row_t { size_t half_band, n; };
    for (const row_t row : {row_t{300, 2000}, row_t{1000, 4096}, row_t{375, 8001}, row_t{75000, 3200000}}) {
        const lib_band_kernel_t k(row.half_band, row.n);
        ASSERT_FALSE(k.empty()) << row.n;
        EXPECT_EQ(k.tap(0), 1.0);
        lib_iq_data_arr_t pulse(row.n), lines(row.n);
        const long half = static_cast<long>(k.half_length());
        for (long m = -half; m <= half; ++m)
            pulse[static_cast<size_t>((m + static_cast<long>(row.n)) % static_cast<long>(row.n))] = k.tap(m);
        lib_fft_any_length_t::forward(pulse.data(), row.n, 1.0, lines.data());
        double inside = 0.0, outside = 0.0;
        for (size_t j = 0; j < row.n; ++j) {
            double& largest = std::min(j, row.n - j) <= row.half_band ? inside : outside;
            largest = std::max(largest, std::abs(lines[j]));
        }
        EXPECT_LE(20.0 * std::log10(outside / inside), -lib_band_kernel_t::STOPBAND_DB) << row.n;
    }
    // Too long for the waveform: the caller cuts the lines with transforms instead.
    EXPECT_TRUE(lib_band_kernel_t(60, 400).empty());
}

// Every instruction set, on one thread (short) and on two (long), adds the pulses as written
// out, bit for bit: pulses across both ends of the waveform and across its middle, overlapping.
TEST(lib_band_kernel, every_path_adds_the_written_out_pulses_bit_for_bit)
{
    for (const size_t n : {size_t(4001), size_t(1) << 18}) {
        const lib_band_kernel_t k(n / 8, n);
        ASSERT_FALSE(k.empty());
        lib_iq_data_arr_t x(n);
        for (size_t j = 0; j < n; ++j)
            x[j] = {std::cos(0.37 * double(j)), j % 7 == 0 ? -0.0 : std::sin(0.11 * double(j))};
        const std::vector<size_t> at = {0, 3, n / 2 - 1, n / 2, n / 2 + 5, n - 2, n - 1};
        lib_iq_data_arr_t change;
        for (size_t i = 0; i < at.size(); ++i)
            change.push_back({0.1 * double(i) - 0.3, 0.07 * double(i % 3) + 0.01});
        const lib_iq_data_arr_t want = reference(x, k, at, change);
        for (isa_t isa : {isa_t::SCALAR, isa_t::SSE2, isa_t::AVX2}) {
            if (!lib_simd_t::supported(isa))
                continue;
            lib_iq_data_arr_t got = x;
            k.add(isa, got, at, change);
            EXPECT_TRUE(same_bits(got, want)) << lib_simd_t::name(isa) << " n " << n;
        }
    }
}
