#pragma once
// FFT overlap-add convolution. The block length is tied to the filter (B = F/2 >= M), so each
// block's linear convolution fits in one F-point transform without wrap-around.

#include <functional>

#include "lib_types.h"

class lib_convolution_t {
public:
    // From this many blocks on, two threads share them.
    static constexpr size_t PARALLEL_BLOCKS = 64;

    // Copies x[j .. j+count) of a (possibly virtual) input into dst; zeros beyond its end.
    using reader_t = std::function<void(size_t j, size_t count, lib_cplx_t* dst)>;

    // out = full linear convolution of x and h (len(x) + len(h) - 1 samples).
    static void deal_fft_convolution(const lib_iq_data_arr_t& x, const lib_iq_data_arr_t& h,
                                     lib_iq_data_arr_t& out);

private:
    friend class lib_filter_t;  // the filter runs the blocks itself
    // The same overlap-add over an input of x_len samples given by `read`, writing only the
    // samples [out_begin, out_begin + out_len) of the convolution into out. Blocks start at 0
    // as in the full convolution, so the samples are the same. Fewer than 2 taps: the input
    // window passes through, with the report line.
    static void _overlap_add(const reader_t& read, size_t x_len, const lib_iq_data_arr_t& h,
                             lib_iq_data_arr_t& out, size_t out_begin, size_t out_len);
};
