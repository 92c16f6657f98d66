#include "lib_fourier_transform.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "lib_common.h"
#include "lib_fft_any_length.h"
#include "lib_fft_kernel.h"
#include "lib_fft_twiddle.h"
#include "lib_memory.h"
#include "lib_report.h"
#include "lib_window_function.h"

void lib_fourier_transform_t::fft(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out,
                                  unsigned fft_len)
{
    const auto len = static_cast<unsigned>(in.size());
    _fft_core(in, out, (fft_len != 0 && fft_len >= len) ? fft_len : len, false);
}

void lib_fourier_transform_t::ifft(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out,
                                   unsigned fft_len)
{
    _fft_core(in, out, fft_len != 0 ? fft_len : static_cast<unsigned>(in.size()), true);
}

void lib_fourier_transform_t::_fft_core(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out,
                                        unsigned fft_len, bool inverse)
{
    if (fft_len < in.size()) {
        // A caller bug; transform the whole input rather than drop samples.
        lib_report_t::line("lib_fourier_transform_t::_fft_core", "fft_len >= src_data_arr.size()");
        fft_len = static_cast<unsigned>(in.size());
    }
    const size_t n = lib_common_t::calc_fft_len(fft_len);
    const size_t len = in.size();
    // Zero padding and bit-reversal permutation in one gather pass.
    lib_memory_t::reserve(out, n);
    out.resize(n);
    lib_fft_kernel_t::gather_bit_reversed(in.data(), len, out.data(), n, nullptr);
    lib_fft_kernel_t::run(out.data(), n, inverse);
    if (inverse) {
        const double dn = static_cast<double>(n);
        for (auto& z : out)
            z = lib_cplx_t(z.real() / dn, z.imag() / dn);
    }
}

void lib_fourier_transform_t::fft_shift(lib_iq_data_arr_t& data)
{
    const size_t h = (data.size() + 1) / 2;
    std::rotate(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(h), data.end());
}

double lib_fourier_transform_t::shifted_bin_frequency(size_t k, size_t n, double fs)
{
    return (static_cast<double>(k) - static_cast<double>(n / 2)) * fs / static_cast<double>(n);
}

void lib_fourier_transform_t::calc_spectrum(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out,
                                            bool normalize, int window_type)
{
    const size_t len = in.size();
    if (len != 0 && (len < 16 || lib_common_t::calc_fft_len(static_cast<unsigned>(len)) != len)) {
        // The instrument plays the samples in a loop: transform that period itself, not a
        // zero-padded copy whose leakage would show as spectrum the waveform does not have.
        lib_memory_t::reserve(out, len);
        out.resize(len);
        lib_fft_any_length_t::forward(in.data(), len, lib_window_function_t::normalized_rect_value(len),
                                      out.data());
        return _finish_spectrum(out, normalize);
    }
    const size_t n = lib_common_t::calc_fft_len(static_cast<unsigned>(len));
    // A cold process computes the large table's sines and cosines while this thread sizes
    // the output (first touches of fresh pages) and gathers into it.
    std::future<void> table = lib_fft_twiddle_t::build_ahead(n);
    lib_memory_t::reserve(out, n);
    out.resize(n);
    if (in.empty()) {
        lib_iq_data_arr_t none;
        lib_window_function_t::apply_window_functon(none, window_type);  // reports
        std::fill(out.begin(), out.end(), lib_cplx_t(0.0, 0.0));
    } else {
        // The rectangular window is one constant: apply it while gathering, which saves
        // the windowed copy and a pass over the samples.
        const double w = lib_window_function_t::normalized_rect_value(in.size());
        lib_fft_kernel_t::gather_bit_reversed(in.data(), in.size(), out.data(), n, &w);
        if (table.valid())
            table.get();
        lib_fft_kernel_t::run(out.data(), n, false);
    }
    _finish_spectrum(out, normalize);
}

void lib_fourier_transform_t::_finish_spectrum(lib_iq_data_arr_t& out, bool normalize)
{
    if (normalize)
        lib_common_t::half_swap_mag_normalize(out);
    else
        fft_shift(out);
}
