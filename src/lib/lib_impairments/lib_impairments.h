#pragma once
// Impairments of a transmitter and its channel, applied to a design's filtered samples in
// the order they arise: I/Q gain imbalance and quadrature skew, I/Q (DC) offset, phase
// noise and frequency offset, additive white Gaussian noise.
//
// With g the gain imbalance in dB and phi the quadrature skew, the imbalance is split
// evenly between I and Q:
//   gI = 10^(+g/40), gQ = 10^(-g/40)   (so gI/gQ = 10^(g/20), g dB)
//   I axis turned by +phi/2, Q axis by -phi/2 (they stand 90 deg - phi apart):
//   out = gI*I*(cos(phi/2) + i sin(phi/2)) + gQ*Q*(sin(phi/2) + i cos(phi/2))
// The offsets add (i%, q%)/100 of the RMS magnitude of the samples entering the stage.
// The frequency offset is rounded to a whole number of cycles over the waveform (a multiple
// of fs/n), so that the looped waveform has no phase jump at its seam. The noise power is
// the mean power entering the stage over the SNR, where SNR = Es/N0 - 10 log10(oversampling)
// and Es/N0 = Eb/N0 + 10 log10(bits per symbol); half of it in I, half in Q.

#include "lib_fft_roots.h"
#include "lib_impairments_config.h"
#include "lib_types.h"

class lib_impairments_t {
public:
    // Applies the enabled impairments to x in place; nothing at all when the stage is off.
    // `work`, when given, is lent for the phase noise (its contents are overwritten): an
    // array whose pages exist already, such as the spectrum's, saves touching fresh ones.
    static lib_impairments_result_t apply(lib_iq_data_arr_t& x, const lib_impairments_config_t& c,
                                          lib_iq_data_arr_t* work = nullptr);
    // The stage's two halves, for a chain that runs a stage between them (the crest
    // reduction): the transmitter's impairments (imbalance, offsets), which measure the
    // power both halves refer to, and the channel's (phase noise, frequency offset, noise).
    static lib_impairments_result_t transmitter(lib_iq_data_arr_t& x, const lib_impairments_config_t& c,
                                                double& power);
    static void channel(lib_iq_data_arr_t& x, const lib_impairments_config_t& c, double power,
                        lib_impairments_result_t& r, lib_iq_data_arr_t* work = nullptr);

    // Whether any impairment would change the samples (the crest reduction aside).
    static bool active(const lib_impairments_config_t& c);
    // The SNR over the sample bandwidth that the noise setting asks for.
    static double snr_db(const lib_impairments_config_t& c);
    // The frequency offset on the waveform's grid of fs/n.
    static double rounded_frequency_offset(double hz, double fs, size_t n);

private:
    static void _transmitter(lib_iq_data_arr_t& x, const lib_impairments_config_t& c, double power,
                             lib_impairments_result_t& r);
    static void _channel(lib_iq_data_arr_t& x, const lib_impairments_config_t& c, double power,
                         lib_iq_data_arr_t& work, lib_impairments_result_t& r);
    // Samples [first, last) turned by the frequency offset's roots and the phase noise
    // (none when phase is null).
    static void _rotate(lib_cplx_t* x, size_t first, size_t last, const lib_fft_roots_t& roots, size_t step,
                        const double* phase);
    // Noise of deviation sigma in I and in Q on samples [first, last), from a stream of its own.
    static void _add_noise(lib_cplx_t* x, size_t first, size_t last, double sigma, uint64_t seed);
};
