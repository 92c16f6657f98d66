#pragma once
// What the impairments stage applies, in engineering units, and what the design it is
// applied to is (for the noise references and the frequency grid).

#include <cstdint>
#include <vector>

struct lib_phase_noise_point_t {
    double offset_hz = 0.0;
    double level_dbc_hz = 0.0;  // single-sideband L(f)
};

// Crest-factor reduction: clipping and filtering back into the design's band, on the
// waveform as one period of a periodic signal.
struct lib_crest_config_t {
    bool enable = false;
    double target_db = 6.0;  // peak power over mean power
    double band_hz = 0.0;    // the design's band; 0: where the unclipped design holds 99.99 %
};

struct lib_crest_result_t {
    bool applied = false;  // false when off or when the waveform already met the target
    double target_db = 0.0;
    double unclipped_crest_db = 0.0;
    double crest_db = 0.0;  // achieved
    int iterations = 0;
    double band_hz = 0.0;   // the band kept, centred on 0 Hz
    // Power outside the band over the total power, dB, before and after (-inf for none).
    double unclipped_out_of_band_db = 0.0;
    double out_of_band_db = 0.0;
    // The unclipped design's CCDF curve, as lib_signal_figures_t::ccdf_curve_pct.
    std::vector<double> unclipped_ccdf_pct;
};

struct lib_impairments_config_t {
    enum noise_reference_t { SNR = 0, ES_N0 = 1, EB_N0 = 2 };

    bool enable = false;  // the master switch: off, the stage does nothing at all
    bool noise_enable = false;
    int noise_reference = SNR;
    double noise_level_db = 30.0;
    double gain_imbalance_db = 0.0;
    double quadrature_skew_deg = 0.0;
    double i_offset_pct = 0.0;
    double q_offset_pct = 0.0;
    double frequency_offset_hz = 0.0;
    bool phase_noise_enable = false;
    std::vector<lib_phase_noise_point_t> phase_noise_profile;
    uint64_t seed = 0;  // 0: from the clock
    // After the imbalance and the offsets, before the phase noise, frequency offset and
    // noise (those are the channel's); independent of the master switch.
    lib_crest_config_t crest;

    // The design: sample rate, samples per symbol and bits per symbol (0 where there are
    // no symbols, as for multitone: SNR only).
    double sample_rate = 1.0;
    double oversampling = 1.0;
    double bits_per_symbol = 0.0;
};

// What the stage applied, for the window and the files.
struct lib_impairments_result_t {
    bool applied = false;              // an impairment changed the samples
    double frequency_offset_hz = 0.0;  // rounded to whole cycles over the waveform
    double carrier_leakage_dbc = 0.0;  // -inf without an offset
    double phase_jitter_deg = 0.0;     // RMS of this realisation
    double snr_db = 0.0;               // over the sample bandwidth, when noise is on
    lib_crest_result_t crest;
};
