#pragma once
// The library's FFT: in-place radix-2 on a power-of-two length of at least 16
// (lib_common_t::calc_fft_len), its inverse, the half swap and the display spectrum.
// Called by the convolution, the multitone generator and the waveform assembly. The
// spectrum alone is taken at the samples' own length (lib_fft_any_length_t): one period of
// the looped waveform, n lines at (k - n/2) fs / n.

#include "lib_types.h"

class lib_fourier_transform_t {
public:
    // Forward transform; a requested length >= in.size() is used, otherwise in.size().
    static void fft(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out, unsigned fft_len = 0);
    // Inverse transform (scaled by 1/n); a non-zero requested length is used as given.
    static void ifft(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out, unsigned fft_len = 0);
    // Moves the zero-frequency bin from index 0 to index N/2.
    static void fft_shift(lib_iq_data_arr_t& data);
    // Frequency of bin k of an n-point half-swapped spectrum at sample rate fs: (k - n/2) fs / n.
    static double shifted_bin_frequency(size_t k, size_t n, double fs);
    // Windowed, transformed at in.size() points, half-swapped and (optionally)
    // peak-normalised. Empty input gives 16 zero lines.
    static void calc_spectrum(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out,
                              bool normalize = true, int window_type = 0);

private:
    static void _fft_core(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out, unsigned fft_len,
                          bool inverse);
    static void _finish_spectrum(lib_iq_data_arr_t& out, bool normalize);
};
