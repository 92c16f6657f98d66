#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "lib_window_sum.h"

namespace {

using isa_t = lib_simd_t::isa_t;

// The documented arithmetic written out: four partial sums by tap mod 4, then
// (s0 + s1) + (s2 + s3), real and imaginary parts alike.
lib_cplx_t reference(const double* h, const lib_cplx_t* p, long t)
{
    double re[4] = {0, 0, 0, 0}, im[4] = {0, 0, 0, 0};
    const long whole = t - t % 4;
    for (long k = 0; k < t; ++k) {
        const long c = k < whole ? k % 4 : 0;
        re[c] += h[k] * p[-k].real();
        im[c] += h[k] * p[-k].imag();
    }
    return {(re[0] + re[1]) + (re[2] + re[3]), (im[0] + im[1]) + (im[2] + im[3])};
}

bool same_bits(const lib_cplx_t& a, const lib_cplx_t& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Every tap count from none to a few past a vector's width, and the design's 1025, with the
// taps and the window at both 16-byte offsets and signed zeros among the samples.
TEST(lib_window_sum, every_path_gives_the_written_out_sum_bit_for_bit)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "elsewhere the sum runs in one plain loop";
#endif
    std::vector<double> h(1026);
    std::vector<lib_cplx_t> x(1100);
    for (size_t k = 0; k < h.size(); ++k)
        h[k] = std::sin(0.37 * double(k) + 0.1) / (1.0 + 0.01 * double(k));
    for (size_t k = 0; k < x.size(); ++k)
        x[k] = lib_cplx_t(std::cos(1.3 * double(k)), k % 7 == 0 ? -0.0 : std::sin(0.9 * double(k)) * 1e-3);
    for (long t : {0L, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 13L, 1025L}) {
        for (size_t shift : {0, 1}) {
            const double* taps = h.data() + shift;
            const lib_cplx_t* p = x.data() + 1060 + shift;
            const lib_cplx_t want = reference(taps, p, t);
            for (isa_t isa : {isa_t::SCALAR, isa_t::SSE2, isa_t::AVX2}) {
                if (!lib_simd_t::supported(isa))
                    continue;
                EXPECT_TRUE(same_bits(lib_window_sum_t::sum(isa, taps, p, t), want))
                    << lib_simd_t::name(isa) << " taps " << t;
            }
            EXPECT_TRUE(same_bits(lib_window_sum_t::sum(taps, p, t), want)) << t;
        }
    }
}
