#pragma once
// The user-side configuration record: everything the user chose about one waveform.
// Built by the view model, copied whole into the processing worker.

#include "lib_frame_config.h"
#include "lib_impairments_config.h"
#include "lib_types.h"
#include "plib_types.h"

struct plib_filter_config_t {
    plib_filter_type_t filter_type = PLIB_FILTER_NONE;
    double filter_alpha = 0.0;
    uint32_t filter_length = 1;
};

struct plib_multitone_config_t {
    bool mode = false;           // true: tones between start_freq and stop_freq
    double sample_rate = 0.0;    // Hz
    uint32_t tone_number = 1;
    bool single_side = false;
    double freq_spacing = 0.0;
    double start_freq = 0.0;
    double stop_freq = 0.0;
    bool notch_enable = false;
    double notch_start_freq = 0.0;
    double notch_stop_freq = 0.0;
    int phase_plan = 0;  // lib_multitone_phase_t::plan_t
};

struct plib_modulation_config_t {
    plib_modulator_type_t modulator_type = PLIB_MODULATOR_APSK_QAM;
    uint32_t symbol_rate = 0;
    uint32_t oversampling_ratio = 0;
    int32_t data_source_type = 0;  // already the library data-source code
    uint32_t symbol_length = 0;
    lib_bit_arr_t bit_arr;
    plib_constellation_type_t constellation_type = PLIB_CONST_2ASK;
    bool gray_enable = false;
    uint32_t fsk_deviation = 0;    // Hz
    lib_constellation_map_t constellation_map;
    plib_filter_config_t filter;
    plib_multitone_config_t multitone;
    lib_impairments_config_t impairments;  // off unless set; the engine fills the design fields
    lib_frame_config_t frame;  // off unless set: bursts, frames and markers
};
