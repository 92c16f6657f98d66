#pragma once
// Where everything of a time structure goes in the loop, worked out and checked before a
// sample is made: the fields' sizes, the ramps, guards and slots in samples. Every refusal
// names the setting and its value.

#include <string>
#include <vector>

#include "lib_frame_config.h"

// What the plan needs of the design.
struct lib_frame_design_info_t {
    uint32_t samples_per_symbol = 2;
    double symbol_rate = 1.0;
    uint32_t bits_per_symbol = 1;  // of the design's own map
    uint32_t design_symbols = 100;  // the single field of a design without a frame
    bool symbol_family = true;  // a family whose symbols are points of a map or tones
    bool tones = false;  // frequency shift: the symbols are tones, not points
    bool tones_filter_ok = true;  // the tones' filter is one bursts take (None or Gaussian)
};

class lib_frame_plan_t {
public:
    // The longest loop a time structure may make (256 MiB of double samples).
    static constexpr uint64_t MAX_SAMPLES = uint64_t(1) << 24;
    static constexpr uint32_t MAX_FRAMES = 65536;
    static constexpr double MAX_GUARD_SAMPLES = 1e9;

    struct field_t {
        lib_field_config_t config;
        uint32_t bits_per_symbol = 0;
        uint64_t data_bits = 0;  // of one repetition, the CRC included
        uint64_t air_symbols = 0;  // of one repetition, pilots included
        uint64_t offset = 0;  // first symbol within the burst
        uint64_t total_symbols = 0;  // air_symbols * repeat
    };

    std::vector<field_t> fields;
    uint32_t sps = 2;
    uint64_t burst_symbols = 0;
    uint64_t useful = 0;  // samples of the useful part
    uint64_t ramp = 0;  // samples of each ramp
    uint64_t pre = 0, post = 0;  // samples before and after the useful part (ramps outside)
    uint64_t extension = 0;  // symbols carried under each outside or phasing ramp
    uint64_t guard = 0;
    uint64_t slot_length = 0;
    uint64_t length = 0;
    uint32_t slot_count = 1;
    uint32_t frames = 1;

    static bool make(const lib_frame_config_t& c, const lib_frame_design_info_t& d, lib_frame_plan_t& out,
                     std::string& reason);
    uint64_t slot_start(uint32_t frame, uint32_t slot) const
    {
        return (uint64_t(frame) * slot_count + slot) * slot_length;
    }
    const field_t* field(const std::string& name) const;

private:
    static bool _plan_field(const lib_field_config_t& f, const lib_frame_design_info_t& d, field_t& out,
                            std::string& reason);
    static bool _to_samples(double value, lib_length_unit_t unit, const lib_frame_design_info_t& d, double& samples);
    static bool _check_markers(const lib_frame_config_t& c, const lib_frame_plan_t& p, std::string& reason);
};
