#pragma once
// Makes the loop of a structured design: for each burst the fields' bits (CRC appended),
// symbols, points and pilots, the ramps' extension or phasing symbols, all placed on one
// zero-inserted stream of the loop, the pulse filter over the loop (cyclic: the last guard
// meets the first ramp with no seam), the ramps, guards, levels and off level, and the
// markers. The largest component of a burst at 0 dB is full scale, as in a continuous loop.

#include <string>

#include "lib_constellation_base.h"
#include "lib_filter.h"
#include "lib_frame_config.h"
#include "lib_frame_plan.h"

// The design's pieces a structure is made of.
struct lib_frame_design_t {
    lib_constellation_base_t* constellation = nullptr;  // the design's map: maps and samples
    const lib_bit_arr_t* design_bits = nullptr;  // the design's bits, read as a cycle
    const lib_filter_t* filter = nullptr;
    lib_frame_design_info_t info;
};

class lib_time_structure_t {
public:
    static bool generate(const lib_frame_config_t& c, const lib_frame_design_t& d, lib_iq_data_arr_t& out,
                         lib_frame_layout_t& layout, std::string& reason);

private:
    friend struct lib_test_access_t;
    struct burst_t;
    // The burst's points (fields with CRC and pilots, the extension on each side).
    static void _burst_points(const lib_frame_config_t& c, const lib_frame_plan_t& p, const lib_frame_design_t& d,
                              std::vector<class lib_field_bits_t>& sources, lib_iq_data_arr_t& points,
                              lib_frame_layout_t* first);
    static void _field_points(const lib_frame_plan_t::field_t& f, const lib_frame_design_t& d,
                              lib_field_bits_t& source, lib_iq_data_arr_t& points, lib_bit_arr_t& bits);
    static void _extend(const lib_frame_config_t& c, const lib_frame_plan_t& p, lib_iq_data_arr_t& points);
    static bool _pass_through(const lib_filter_t& filter);
    // Multiplies the ramps onto a burst whose slot starts at `start` (positions modulo n).
    static void _apply_ramps(const lib_frame_plan_t& p, const lib_real_arr_t& ramp, uint64_t start,
                             lib_iq_data_arr_t& x);
    static void _spans(const lib_frame_config_t& c, const lib_frame_plan_t& p, lib_frame_layout_t& layout);
};
