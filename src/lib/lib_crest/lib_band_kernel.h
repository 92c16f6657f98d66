#pragma once
// A pulse of height 1 at its centre whose spectrum stays inside the band of a periodic
// waveform: a Kaiser-windowed sinc whose transition lies in the band's outer tenth and whose
// stopband, from the first line outside the band, is STOPBAND_DB down. Adding such pulses in
// time costs their length, where cutting the lines outside the band costs two transforms of
// the whole waveform; what it leaves outside the band is far below any design's own lines.

#include <cstddef>
#include <vector>

#include "lib_simd.h"
#include "lib_types.h"

class lib_band_kernel_t {
public:
    static constexpr double STOPBAND_DB = 150.0;
    // The band's outer share that the pulse's spectrum falls off in.
    static constexpr double TRANSITION_SHARE = 0.1;

    // The pulse for a waveform of n samples whose lines up to half_band from 0 Hz are the
    // band; empty when it would not be shorter than half the waveform.
    lib_band_kernel_t(size_t half_band, size_t n);
    bool empty() const { return m_twice.empty(); }
    // Taps each side of the centre.
    size_t half_length() const { return m_half; }
    double tap(long m) const { return m_twice[2 * static_cast<size_t>(m + static_cast<long>(m_half))]; }
    // x[(at[i] + m) mod n] += change[i] * tap(m) for every place i and tap m, with the
    // instruction set the FFT uses (TARVEX_FFT_ISA forces it) or the one given: each
    // performs the same products and sums, so all give the same bits.
    void add(lib_iq_data_arr_t& x, const std::vector<size_t>& at, const lib_iq_data_arr_t& change) const;
    void add(lib_simd_t::isa_t isa, lib_iq_data_arr_t& x, const std::vector<size_t>& at,
             const lib_iq_data_arr_t& change) const;

private:
    size_t m_half = 0;
    // The 2 * m_half + 1 taps from -m_half to m_half, each twice (for the real and the
    // imaginary part).
    std::vector<double> m_twice;

    // The pulse's taps from `tap` on, added to the samples [from, to) that lie in [lo, hi).
    void _add_run(lib_simd_t::isa_t isa, lib_iq_data_arr_t& x, size_t from, size_t to, size_t tap,
                  size_t lo, size_t hi, lib_cplx_t c) const;
    // x[i] += c * taps[i] for i < count, taps as in m_twice.
    static void _add_span(lib_simd_t::isa_t isa, lib_cplx_t* x, const double* twice, size_t count,
                          lib_cplx_t c);
};
