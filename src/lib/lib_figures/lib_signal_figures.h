#pragma once
// Figures of a computed waveform that tell its quality at a glance: RMS and peak magnitude,
// crest factor, the power levels above the mean that a given share of samples exceeds
// (the CCDF), and the occupied bandwidth holding 99 % of the power.

#include <memory>
#include <vector>

#include "lib_ccdf_bins.h"
#include "lib_design_evm.h"
#include "lib_eye_diagram.h"
#include "lib_frame_config.h"
#include "lib_impairment_fit.h"
#include "lib_impairments_config.h"
#include "lib_types.h"

struct lib_signal_figures_t {
    bool valid = false;  // false for an empty, silent or non-finite waveform
    double rms = 0.0;
    double peak = 0.0;
    double crest_db = 0.0;  // peak-to-average power
    // dB above the mean power exceeded by 10 %, 1 %, 0.1 % and 0.01 % of the samples
    // (NaN where the waveform has too few samples to tell).
    double ccdf_db[4] = {0, 0, 0, 0};
    double occupied_bandwidth_hz = 0.0;
    // The CCDF as a curve: entry k is the percentage of samples whose power is at least
    // k * CCDF_CURVE_STEP_DB above the mean, from 0 dB up to the peak (empty when invalid).
    std::vector<double> ccdf_curve_pct;
    // Filled in by whoever knows the design (compute() leaves it invalid).
    lib_design_evm_t evm;
    // Likewise for symbol-based waveforms (empty otherwise).
    lib_eye_diagram_t eye;
    // What the impairments applied (not applied when they were off).
    lib_impairments_result_t impairments;
    // The impairments measured back from the symbols (invalid when none were applied).
    lib_impairment_fit_t fit;
    // FSK and MSK: the constant frequency offset that closes the phase over the loop (Hz).
    double seam_offset_hz = 0.0;
    // The time structure the samples have (null for a continuous loop).
    std::shared_ptr<const lib_frame_layout_t> frame;

    static constexpr double CCDF_SHARES[4] = {0.1, 0.01, 0.001, 0.0001};
    static constexpr double CCDF_CURVE_STEP_DB = lib_ccdf_bins_t::STEP_DB;

    // Figures of samples at sample_rate with their spectrum (zero frequency in the middle).
    static lib_signal_figures_t compute(const lib_iq_data_arr_t& samples, const lib_iq_data_arr_t& spectrum,
                                        double sample_rate);
    // Everything but the occupied bandwidth, which needs the spectrum (left at 0).
    static lib_signal_figures_t of_samples(const lib_iq_data_arr_t& samples);
    // The CCDF curve alone (as ccdf_curve_pct) of samples of the given mean power.
    static std::vector<double> ccdf_curve(const lib_iq_data_arr_t& samples, double mean_power);
    // The width of the smallest band centred on the power's middle that holds 99 % of it.
    static double occupied_bandwidth(const lib_iq_data_arr_t& spectrum, double sample_rate);
};
