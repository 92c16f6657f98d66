#pragma once
// Settings the processing worker hands to the multitone generator.

#include <vector>

#include <cstdint>

struct lib_multitone_config_t {
    double sample_rate = 2000000.0;
    double start_freq = 0.0;
    double stop_freq = 1000000.0;
    uint32_t tone_number = 2;
    bool single_side = false;
    bool notch_enable = false;          // use tone_freq_arr instead of the even grid
    std::vector<double> tone_freq_arr;  // Hz
};
