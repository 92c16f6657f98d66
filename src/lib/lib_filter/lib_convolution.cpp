#include "lib_convolution.h"

#include <algorithm>

#include "lib_common.h"
#include "lib_fft.h"
#include "lib_fourier_transform.h"
#include "lib_memory.h"
#include "lib_parallel.h"
#include "lib_report.h"

void lib_convolution_t::deal_fft_convolution(const lib_iq_data_arr_t& x, const lib_iq_data_arr_t& h,
                                             lib_iq_data_arr_t& out)
{
    const reader_t read = [&x](size_t j, size_t count, lib_cplx_t* dst) {
        for (size_t i = 0; i < count; ++i)
            dst[i] = j + i < x.size() ? x[j + i] : lib_cplx_t(0.0, 0.0);
    };
    _overlap_add(read, x.size(), h, out, 0, h.size() < 2 ? x.size() : x.size() + h.size() - 1);
}

void lib_convolution_t::_overlap_add(const reader_t& read, size_t x_len, const lib_iq_data_arr_t& h,
                                     lib_iq_data_arr_t& out, size_t out_begin, size_t out_len)
{
    if (h.size() < 2) {
        lib_report_t::line("lib_convolution_t::deal_fft_convolution", "Filter data array is too short!");
        // Nothing to convolve with: the input passes through.
        out.assign(out_len, lib_cplx_t(0.0, 0.0));
        if (out_begin < x_len)
            read(out_begin, std::min(out_len, x_len - out_begin), out.data());
        return;
    }
    const size_t m = h.size();
    const size_t f = lib_common_t::calc_fft_len(static_cast<unsigned>(2 * m));
    const size_t b = f / 2;
    lib_iq_data_arr_t taps = h, spectrum_h;
    lib_common_t::zero_extend_arr(taps, f);
    lib_fourier_transform_t::fft(taps, spectrum_h, static_cast<unsigned>(f));

    const size_t xe_len = x_len + f - 1;  // x followed by F-1 zeros
    const size_t out_end = out_begin + out_len;
    // The blocks below write every value up to the end of x and its tail: only the values
    // past it need clearing, not the stale ones of a reused array (a pass over 51 MB for
    // the largest waveform).
    const size_t written = std::min(xe_len, out_end) > out_begin ? std::min(xe_len, out_end) - out_begin : 0;
    lib_memory_t::reserve(out, out_len);
    out.resize(out_len);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(), lib_cplx_t(0.0, 0.0));
    const size_t blocks = (std::min(xe_len, out_end) + b - 1) / b;
    // Blocks [first, last): each block's transform is the same wherever it runs; the tail
    // carried into block `first` comes from running block first - 1 once more.
    auto run_blocks = [&](size_t first, size_t last) {
        lib_iq_data_arr_t seg(b), seg_spectrum(f), y(f);
        lib_iq_data_arr_t carry(f - b, lib_cplx_t(0.0, 0.0));
        // The inverse transform's 1/F, applied as each value is used. F is a power of two,
        // so 1/F is exact and multiplying by it gives the quotient's bits at a fraction of
        // a division's cost.
        const double inv = 1.0 / static_cast<double>(f);
        auto scaled = [inv](const lib_cplx_t& z) { return lib_cplx_t(z.real() * inv, z.imag() * inv); };
        for (size_t block = first > 0 ? first - 1 : 0; block < last; ++block) {
            const size_t j = block * b;
            const size_t nb = std::min(b, xe_len - j);
            const size_t from_x = j < x_len ? std::min(nb, x_len - j) : 0;
            if (from_x > 0)
                read(j, from_x, seg.data());
            // The gather pads with +0 past the samples read. The block's second half is
            // padding and a zero-stuffed input adds more +0 values: the transform leaves
            // out the butterflies that only see zeros.
            lib_fft_t::gather_bit_reversed(seg.data(), from_x, seg_spectrum.data(), f);
            lib_fft_t::power_of_two_zero_tail(seg_spectrum.data(), f, false);
            for (size_t k = 0; k < f; ++k)
                seg_spectrum[k] = spectrum_h[k] * seg_spectrum[k];
            lib_fft_t::gather_bit_reversed(seg_spectrum.data(), f, y.data(), f);
            lib_fft_t::power_of_two(y.data(), f, true);
            if (block >= first) {
                // Positions j + i inside [out_begin, out_end).
                const size_t lo = std::min(nb, out_begin > j ? out_begin - j : 0);
                const size_t hi = std::min(nb, out_end > j ? out_end - j : 0);
                lib_cplx_t* dst = out.data() + (j + lo - out_begin);
                for (size_t i = lo; i < hi; ++i)
                    *dst++ = scaled(y[i]) + carry[i];
            }
            for (size_t i = 0; i < nb; ++i)
                carry[i] = scaled(y[i + b]);
        }
    };
    // Long inputs: the second half of the blocks on another core (one block run twice).
    lib_parallel_t::in_two(blocks, blocks >= PARALLEL_BLOCKS, run_blocks);
}
