#pragma once
// Makes the loop of a structured design: for each burst the fields' bits (CRC appended),
// symbols, points and pilots, the ramps' extension or phasing symbols, all placed on one
// zero-inserted stream of the loop, the pulse filter over the loop (cyclic: the last guard
// meets the first ramp with no seam), the ramps, guards, levels and off level, and the
// markers. The largest component of a burst at 0 dB is full scale, as in a continuous loop.

#include <functional>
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
    // Tone designs: each symbol's value held for its whole symbol (else the map's own
    // sampling), the filter run only when `filter_stream`, and `shape` turning the filtered
    // values into the samples (the phase integration) before ramps, cut and levels.
    bool held = false;
    bool filter_stream = true;
    std::function<void(lib_iq_data_arr_t&)> shape;
};

class lib_time_structure_t {
public:
    static bool generate(const lib_frame_config_t& c, const lib_frame_design_t& d, lib_iq_data_arr_t& out,
                         lib_frame_layout_t& layout, std::string& reason);

private:
    friend struct lib_test_access_t;
    // The burst's points (fields with CRC and pilots, the extension on each side).
    static void _burst_points(const lib_frame_config_t& c, const lib_frame_plan_t& p, const lib_frame_design_t& d,
                              const std::vector<lib_constellation_map_t>& maps,
                              std::vector<class lib_field_bits_t>& sources, lib_iq_data_arr_t& points,
                              lib_frame_layout_t* first);
    // map: the field's own map (unused when it takes the design's).
    static void _field_points(const lib_frame_plan_t::field_t& f, const lib_constellation_map_t& map,
                              const lib_frame_design_t& d, lib_field_bits_t& source, lib_iq_data_arr_t& points,
                              lib_bit_arr_t& bits);
    static void _extend(const lib_frame_config_t& c, const lib_frame_plan_t& p, lib_iq_data_arr_t& points);
    static bool _pass_through(const lib_filter_t& filter);
    struct segment_t {
        int64_t start = 0;  // sample of the first point (before 0: it wraps to the loop's end)
        lib_iq_data_arr_t points;
    };
    // Samples [j, j + count) of the zero-inserted stream of all segments (cyclic over n).
    static void _read(const std::vector<segment_t>& segments, const lib_frame_design_t& d, uint32_t sps, size_t n,
                      size_t j, size_t count, lib_cplx_t* dst);
    // Samples [a, a + count) of one segment's stream.
    static void _read_one(const segment_t& s, const lib_frame_design_t& d, uint32_t sps, size_t a, size_t count,
                          lib_cplx_t* dst);
    // The ramps on the points of a segment whose ramp starts `up` samples after its first.
    static void _ramp_points(const lib_frame_plan_t& p, const lib_real_arr_t& ramp, int64_t up,
                             lib_iq_data_arr_t& points);
    // Multiplies the ramps onto a burst whose slot starts at `start` (positions modulo n).
    static void _apply_ramps(const lib_frame_plan_t& p, const lib_real_arr_t& ramp, uint64_t start,
                             lib_iq_data_arr_t& x);
    // The post-filter work of one slot: ramps and cut, and the figures that scale the loop.
    struct figures_t {
        double peak = 0.0, power0 = 0.0, power = 0.0, top = 0.0;
        uint64_t count = 0;
    };
    static void _finish_slot(const lib_frame_config_t& c, const lib_frame_plan_t& p, const lib_real_arr_t& ramp,
                             const std::vector<double>& factor, bool cut, uint32_t f, uint32_t s,
                             lib_iq_data_arr_t& out, figures_t& fig);
    static void _spans(const lib_frame_config_t& c, const lib_frame_plan_t& p, lib_frame_layout_t& layout);
};
