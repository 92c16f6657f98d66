// The bit-reversed gather against its definition, on every path it takes: the plain loop
// below the tile size, tiles, tiles on two threads, and stores around the caches for large
// outputs (only where the output is 16-byte aligned).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib_fft_kernel.h"
#include "test_signals.h"

namespace {

size_t reversed(size_t x, size_t bits)
{
    size_t r = 0;
    for (size_t b = 0; b < bits; ++b, x >>= 1)
        r = (r << 1) | (x & 1u);
    return r;
}

}  // namespace

TEST(lib_fft_kernel, gather_matches_its_definition_on_every_path)
{
    const double scale = 0.3;
    for (size_t bits : {4, 10, 11, 18, 20, 21}) {
        const size_t n = size_t(1) << bits;
        const size_t len = n - n / 5;  // the rest is zero padding
        auto in = test_signals::random_signal(len, static_cast<unsigned>(bits));
        in[0] = {-0.0, 0.0};  // a scaled -0 stays -0 in the real part only
        // Room for the output at a 16-byte boundary and 8 bytes past one.
        std::vector<double> room(2 * n + 2);
        for (size_t offset : {size_t(0), size_t(1)}) {
            const size_t skip = (reinterpret_cast<uintptr_t>(room.data()) % 16 == 0 ? 0 : 1) + offset;
            auto* out = reinterpret_cast<lib_cplx_t*>(room.data() + skip);
            for (const double* s : {static_cast<const double*>(nullptr), &scale}) {
                lib_fft_kernel_t::gather_bit_reversed(in.data(), len, out, n, s);
                size_t differ = 0;
                for (size_t i = 0; i < n; ++i) {
                    const size_t j = reversed(i, bits);
                    lib_cplx_t want(0.0, 0.0);
                    if (j < len)
                        want = s ? lib_cplx_t(in[j].real() * scale - in[j].imag() * 0.0,
                                              in[j].real() * 0.0 + in[j].imag() * scale)
                                 : in[j];
                    differ += std::memcmp(&want, out + i, sizeof want) != 0;
                }
                EXPECT_EQ(differ, 0u) << "n " << n << " offset " << offset << (s ? " scaled" : "");
            }
        }
    }
}
