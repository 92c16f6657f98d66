#pragma once
// Pulse-shaping filter of one modulation object: designs real symmetric taps for None,
// Raised Cosine, Root Cosine, Gaussian and Half Sine, and filters a sample array
// cyclically (one period of an endlessly repeated signal), aligned on the centre tap.

#include "lib_convolution.h"
#include "lib_types.h"

class lib_filter_t {
public:
    bool set_filter_type(int type);
    int get_filter_type() const { return m_filterType; }
    bool set_filter_length(uint32_t length);
    uint32_t get_filter_length() const { return m_filterLength; }
    // Alpha is the roll-off factor for Raised and Root Cosine but the bandwidth-time
    // product BT for Gaussian (3 dB bandwidth times symbol period); None and Half Sine
    // ignore it. The view model keeps each within its own range.
    bool set_filter_alpha(double alpha);
    double get_filter_alpha() const { return m_alpha; }
    bool set_oversampling_ratio(uint32_t ratio);
    uint32_t get_oversampling_ratio() const { return m_oversamplingRatio; }
    const lib_real_arr_t& get_filter_data() const { return m_coefficients; }

    void generate_filter();
    // Scales the taps to unit sum (a pulse of unit area, as a frequency pulse must have).
    void sum_normalize();
    void deal_filter(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out, bool cyclic) const;
    // The same over an input of n samples that `in` hands out in pieces (never past n).
    void deal_filter(const lib_convolution_t::reader_t& in, size_t n, lib_iq_data_arr_t& out, bool cyclic) const;

private:
    void _generate_filter();
    void _pass_through_filter();
    void _raised_consine_filter(uint32_t n);
    void _root_raised_cosine_filter(uint32_t n);
    void _gaussian_filter(uint32_t n);
    void _half_sine_filter();
    // Time of tap i in symbol periods: (i - N/2) / R.
    double _tap_time(uint32_t i, uint32_t n) const;

    int m_filterType = 2;
    uint32_t m_filterLength = 32;
    double m_alpha = 0.5;
    uint32_t m_oversamplingRatio = 2;
    lib_real_arr_t m_coefficients;
};
