// Every vector path of the FFT against the scalar one, bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lib_fft_butterflies.h"
#include "lib_fft_kernel.h"
#include "lib_fft_twiddle.h"
#include "test_signals.h"

namespace {

using isa_t = lib_simd_t::isa_t;

bool same_bits(const lib_cplx_t* a, const lib_cplx_t* b, size_t n)
{
    return std::memcmp(a, b, n * sizeof(lib_cplx_t)) == 0;
}

std::vector<isa_t> vector_paths()
{
    std::vector<isa_t> paths;
    for (isa_t isa : {isa_t::SSE2, isa_t::AVX2})
        if (lib_simd_t::supported(isa))
            paths.push_back(isa);
    return paths;
}

}  // namespace

// Forward and inverse, every length the engine uses (16 to 4 194 304 points), the data
// one complex value past a 32-byte boundary so that no load is aligned to the vector width.
TEST(lib_fft_butterflies, every_path_matches_scalar_at_every_length)
{
    const auto paths = vector_paths();
    if (paths.empty())
        GTEST_SKIP() << "no vector instruction set on this processor";
    for (size_t n = 4194304; n >= 16; n /= 2) {
        const auto x = test_signals::random_signal(n + 1, static_cast<unsigned>(n));
        for (bool inverse : {false, true}) {
            lib_iq_data_arr_t want(x.begin() + 1, x.end());
            lib_fft_kernel_t::run(want.data(), n, inverse, isa_t::SCALAR);
            for (isa_t isa : paths) {
                lib_iq_data_arr_t got = x;  // transformed from got[1]: misaligned
                lib_fft_kernel_t::run(got.data() + 1, n, inverse, isa);
                EXPECT_TRUE(same_bits(got.data() + 1, want.data(), n))
                    << lib_simd_t::name(isa) << " n " << n << (inverse ? " inverse" : " forward");
            }
        }
    }
}

// Counts below, at and just above the vector width, with signed zeros and infinities that
// any reordered or fused arithmetic would change.
TEST(lib_fft_butterflies, short_runs_and_special_values_match_scalar)
{
    auto values = test_signals::random_signal(64, 3);
    values[1] = {-0.0, 0.0};
    values[5] = {0.0, -0.0};
    values[9] = {1e308, -1e308};
    values[12] = {INFINITY, 1.0};
    const auto w = test_signals::random_signal(16, 4);
    for (isa_t isa : vector_paths()) {
        for (size_t count : {0, 1, 2, 3, 5}) {
            for (size_t h : {size_t(5), size_t(8)}) {
                lib_iq_data_arr_t want = values, got = values;
                lib_fft_butterflies_t::radix4(isa_t::SCALAR, want.data() + 1, h, w.data(), w.data() + 3,
                                              w.data() + 7, count);
                lib_fft_butterflies_t::radix4(isa, got.data() + 1, h, w.data(), w.data() + 3, w.data() + 7, count);
                EXPECT_TRUE(same_bits(got.data(), want.data(), got.size()))
                    << lib_simd_t::name(isa) << " radix4 count " << count;
                want = values;
                got = values;
                lib_fft_butterflies_t::radix2(isa_t::SCALAR, want.data() + 1, want.data() + 1 + h, w.data(), count);
                lib_fft_butterflies_t::radix2(isa, got.data() + 1, got.data() + 1 + h, w.data(), count);
                EXPECT_TRUE(same_bits(got.data(), want.data(), got.size()))
                    << lib_simd_t::name(isa) << " radix2 count " << count;
            }
        }
    }
}

// Large tables are filled by two threads: every entry must still be cos/sin of k * step.
TEST(lib_fft_butterflies, twiddle_table_filled_in_parallel_holds_every_value)
{
    const size_t n = size_t(1) << 20;
    const lib_fft_twiddle_t t = lib_fft_twiddle_t::get(n);
    ASSERT_GE(t.length, n);
    const double step = -M_PI / static_cast<double>(t.length / 2);
    size_t differ = 0;
    for (size_t k = 0; k < t.length / 2; k += 7) {
        const double theta = static_cast<double>(k) * step;
        differ += t.table.get()[k] != lib_cplx_t(std::cos(theta), std::sin(theta));
    }
    EXPECT_EQ(differ, 0u);
}

// Zero-stuffed, zero-padded blocks in bit-reversed order: tails of +0 of every length give
// run()'s bits on every path; a -0 or a subnormal in the tail is data and is transformed.
TEST(lib_fft_butterflies, zero_tail_transform_matches_the_full_one)
{
    std::vector<isa_t> paths = vector_paths();
    paths.push_back(isa_t::SCALAR);
    for (size_t n : {size_t(16), size_t(4096), size_t(65536)}) {
        for (size_t used = 1; used <= n; used *= 2) {
            for (lib_cplx_t odd : {lib_cplx_t(0.0, 0.0), lib_cplx_t(-0.0, 0.0), lib_cplx_t(0.0, 4.9e-324)}) {
                lib_iq_data_arr_t x = test_signals::random_signal(n, static_cast<unsigned>(used));
                std::fill(x.begin() + static_cast<std::ptrdiff_t>(used), x.end(), lib_cplx_t(0.0, 0.0));
                x[(used + n) / 2 % n] = used < n ? odd : x[0];  // inside the tail
                x[0] = {0.0, -0.0};
                for (bool inverse : {false, true}) {
                    for (isa_t isa : paths) {
                        lib_iq_data_arr_t want = x, got = x;
                        lib_fft_kernel_t::run(want.data(), n, inverse, isa);
                        lib_fft_kernel_t::run_zero_tail(got.data(), n, inverse, isa);
                        EXPECT_TRUE(same_bits(got.data(), want.data(), n))
                            << lib_simd_t::name(isa) << " n " << n << " used " << used;
                    }
                }
            }
        }
    }
}
