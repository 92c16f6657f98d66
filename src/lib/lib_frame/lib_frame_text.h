#pragma once
// The time structure's settings as text: what the state file, --set and the module hold.
// Each reader fills its part of lib_frame_config_t or says why not (naming the field or
// channel and the value), never clamping.
//
//   fields:  NAME key=value ...; NAME key=value ...
//            keys: kind, symbols, repeat, bits (design, pn7, pn9, pn15, pn23, prbs31, zeros,
//            ones, pattern:0101, file:PATH), continue (yes/no), map (design or a name: BPSK,
//            QPSK, 16QAM, ...), gray, crc (16, 24, 32), pilots (P), pilot (I:Q)
//   slots:   on, off, on:-3, on:-3:restart, on::restart
//   marker:  rule; rule; polarity=negative; delay=-2; purpose=trigger
//            rules: restart[:W], frame[:W], slot[:W], burst[:A:B][:ramp], field:NAME,
//            pulse:PERIOD:WIDTH[:PHASE], pattern:BITS[:symbol|sample], list:POS:STATE,POS:STATE

#include <string>
#include <vector>

#include "lib_frame_config.h"

class lib_frame_text_t {
public:
    static constexpr uint32_t MAX_FIELD_SYMBOLS = 1000000;
    static constexpr uint32_t MAX_REPEAT = 1024;
    static constexpr size_t MAX_PATTERN_BITS = 4096;
    static constexpr uint32_t MAX_SLOTS = 64;
    static constexpr int32_t MAX_DELAY = 1024;
    static constexpr int64_t MAX_GATE_OFFSET = 10000;

    static bool read_fields(const std::string& text, std::vector<lib_field_config_t>& out, std::string& reason);
    static bool read_slots(const std::string& text, std::vector<lib_slot_config_t>& out, std::string& reason);
    // channel: 0..3, for the messages ("Marker 1: ...")
    static bool read_marker(const std::string& text, int channel, lib_marker_channel_t& out, std::string& reason);
    static bool read_shape(const std::string& text, lib_ramp_shape_t& out);
    static bool read_placement(const std::string& text, lib_placement_t& out);
    static bool read_unit(const std::string& text, lib_length_unit_t& out);
    // "zero" or a level from -80 to -10 dB.
    static bool read_off_level(const std::string& text, bool& zero, double& db, std::string& reason);
    static bool read_tails(const std::string& text, bool& ring);
    static const char* purpose_name(lib_marker_purpose_t p);
    static const char* kind_name(lib_field_kind_t k);
    // The map's library type for a name (case-insensitive), -1 for "design"; false otherwise.
    static bool read_map(const std::string& text, int32_t& type);
    // The name of a map's library type ("design" for -1).
    static const char* map_name(int32_t type);

private:
    static bool _read_field(const std::string& item, lib_field_config_t& f, std::string& reason);
    static bool _read_field_key(const std::string& key, const std::string& value, lib_field_config_t& f,
                                std::string& reason);
    static bool _read_rule(const std::string& item, lib_marker_rule_t& r, std::string& reason);
};
