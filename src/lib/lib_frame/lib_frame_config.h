#pragma once
// The time structure of a design: a frame of fields, the bursts around it, the slots of a
// TDMA frame and four marker channels. Plain records; lib_frame_text_t reads them from the
// settings' texts and lib_frame_plan_t checks them against a design.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lib_types.h"

enum class lib_field_kind_t { PREAMBLE, SYNC, HEADER, PAYLOAD, PILOT, USER };

// Where a field's bits come from. DESIGN is the design's own data source.
enum class lib_bit_source_t { DESIGN, PN7, PN9, PN15, PN23, PRBS31, PATTERN, ZEROS, ONES };

struct lib_field_config_t {
    std::string name = "payload";
    lib_field_kind_t kind = lib_field_kind_t::PAYLOAD;
    uint32_t symbols = 100;  // data symbols of one repetition (pilots come on top)
    uint32_t repeat = 1;
    lib_bit_source_t source = lib_bit_source_t::DESIGN;
    bool continue_bits = true;  // a PN source goes on across frames (false: from its seed each frame)
    lib_bit_arr_t pattern;  // PATTERN: read as a cycle
    std::string file;  // a bit file the caller reads into the pattern (no length limit then)
    int32_t map = -1;  // library constellation type; -1 the design's own
    bool gray = false;
    int crc = 0;  // 0, 16, 24 or 32 bits at the field's end
    uint32_t pilot_period = 0;  // a pilot after every P data symbols; 0 none
    lib_cplx_t pilot_point{1.0, 0.0};
};

enum class lib_ramp_shape_t { LINEAR, SIN2, BLACKMAN, GAUSSIAN };
enum class lib_placement_t { INSIDE, OUTSIDE, PHASING };
enum class lib_length_unit_t { SYMBOLS, SAMPLES, SECONDS };

struct lib_slot_config_t {
    bool on = true;
    bool has_level = false;  // false: the burst level
    double level_db = 0.0;
    bool restart = false;  // the fields' bits start again from their seeds in this slot
};

enum class lib_marker_rule_kind_t { RESTART, FRAME, SLOT, BURST, FIELD, PULSE, PATTERN, LIST };
enum class lib_marker_purpose_t { NONE, TRIGGER, LEVEL_HOLD, BLANKING, ATTENUATION, BURST };

struct lib_marker_rule_t {
    lib_marker_rule_kind_t kind = lib_marker_rule_kind_t::RESTART;
    uint64_t width = 1;  // RESTART, FRAME, SLOT, PULSE (samples)
    int64_t from = 0, to = 0;  // BURST: offsets of the gate's edges (samples)
    bool ramp_edges = false;  // BURST: referred to the ramps' outer edges, not the useful part
    std::string field;  // FIELD
    uint64_t period = 1, phase = 0;  // PULSE
    lib_bit_arr_t pattern;  // PATTERN
    bool per_symbol = true;  // PATTERN
    std::vector<std::pair<uint64_t, bool>> transitions;  // LIST, ascending
};

struct lib_marker_channel_t {
    std::vector<lib_marker_rule_t> rules;  // OR of them; none: the channel is unused
    bool negative = false;
    int32_t delay = 0;  // samples, -1024 to 1024: positive is later
    lib_marker_purpose_t purpose = lib_marker_purpose_t::NONE;
};

struct lib_frame_config_t {
    bool enable = false;
    std::vector<lib_field_config_t> fields;  // empty: one field of the design's symbols
    uint32_t frames = 1;  // frames in the loop
    std::vector<lib_slot_config_t> slot_list = {lib_slot_config_t{}};
    double ramp = 0.0;
    lib_length_unit_t ramp_unit = lib_length_unit_t::SYMBOLS;
    lib_ramp_shape_t shape = lib_ramp_shape_t::SIN2;
    double gaussian_bt = 0.5;
    lib_placement_t placement = lib_placement_t::OUTSIDE;
    double guard = 0.0;
    lib_length_unit_t guard_unit = lib_length_unit_t::SYMBOLS;
    bool off_zero = true;
    double off_level_db = -60.0;  // relative to the burst, when not exact zero
    double level_db = 0.0;  // of every slot without a level of its own
    bool tails_ring = false;  // false: the pulse filter's tails are cut at the ramps
    std::array<lib_marker_channel_t, 4> markers;
};

// One stretch of the loop the structure put there.
struct lib_frame_span_t {
    std::string kind;  // "slot", "burst", "field"
    std::string label;
    uint64_t start = 0;
    uint64_t count = 0;
    uint32_t frame = 0;
    uint32_t slot = 0;
    // burst: the useful part within the span
    uint64_t useful_start = 0;
    uint64_t useful_count = 0;
};

// What a structured design is, beside its samples.
struct lib_frame_layout_t {
    uint64_t length = 0;
    uint32_t samples_per_symbol = 0;
    std::vector<lib_frame_span_t> spans;
    // One byte per sample, channel m in bit m; empty when no channel has a rule.
    std::vector<uint8_t> markers;
    uint8_t channels_used = 0;
    std::array<lib_marker_purpose_t, 4> purposes{};
    // RMS of the useful samples of the bursts that are on, dB relative to full scale 1.0.
    double rms_on_dbfs = 0.0;
    double peak_on_dbfs = 0.0;
    // Each field's payload bits with its CRC, first burst only (for checks and reports).
    std::vector<std::pair<std::string, lib_bit_arr_t>> first_bits;
};
