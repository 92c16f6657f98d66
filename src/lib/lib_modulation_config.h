#pragma once
// The library-side twin of plib_modulation_config_t: library enumerations, no multitone part.

#include "lib_impairments_config.h"
#include "plib_modulation_config.h"

struct lib_modulation_config_t {
    int32_t modulator_type = LIB_MODULATOR_APSK_QAM;  // lib_modulator_type_t
    uint32_t symbol_rate = 0;
    uint32_t oversampling_ratio = 0;
    int32_t data_source_type = 0;
    uint32_t symbol_length = 0;
    lib_bit_arr_t bit_arr;
    int32_t constellation_type = 0;                   // library type 0..29
    bool gray_enable = false;
    uint32_t fsk_deviation = 0;
    lib_constellation_map_t constellation_map;
    plib_filter_config_t filter;
    lib_impairments_config_t impairments;  // the design fields are filled by the engine
    lib_frame_config_t frame;
};
