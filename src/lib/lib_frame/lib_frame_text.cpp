/*
 * Reads the settings' texts for fields, slots, markers and ramps into the configuration records,
 * and gives enum values their names. Texts are cut in layers: semicolons or commas between items,
 * then spaces or colons within one, with small helpers checking the single numbers, bit strings
 * and words. The list readers build a local result and move it to the caller only when the whole
 * text is good, so a refusal leaves the caller's value as it was and fills the reason. Checks that
 * need the loop's length or the set of fields are left to lib_frame_plan_t.
 */
#include "lib_frame_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "plib_type_table.h"

namespace {

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    // A blank text must leave here, since the length computed below needs a first and a last
    // character to exist.
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string lower(std::string s)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Pieces between separators, trimmed; empty pieces dropped.
std::vector<std::string> split(const std::string& s, char sep, bool keep_empty = false)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        const size_t next = s.find(sep, at);
        const std::string piece = trim(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
        // With keep_empty the pieces keep their positions: "on::restart" gives three, the middle
        // one empty. It also means at least one piece comes back even for an empty text, so
        // callers may read index 0 without a test.
        if (keep_empty || !piece.empty())
            out.push_back(piece);
        if (next == std::string::npos)
            return out;
        at = next + 1;
    }
}

// Accepts a decimal whole number from lo to hi, and writes v only then. The end pointer must reach
// the end of the text, so "12x" and "1.5" fail. A 19-digit number too large for long long is
// clamped by strtoll to its maximum, which lies above the limits used here and is refused as out
// of range.
bool whole(const std::string& t, int64_t lo, int64_t hi, int64_t& v)
{
    if (t.empty() || t.size() > 19)
        return false;
    char* end = nullptr;
    const long long x = std::strtoll(t.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || x < lo || x > hi)
        return false;
    v = x;
    return true;
}

// The whole text must be one number. strtod also takes "inf" and "nan", which isfinite turns away.
// Unlike whole, this writes v even when it fails, so callers hand in a local they can drop.
bool real(const std::string& t, double& v)
{
    if (t.empty())
        return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(v);
}

// Turns "0110" into the bytes 0, 1, 1, 0. An empty text fails, so a pattern read from text has at
// least one bit to cycle through. On failure out may hold the bits before the bad character.
bool bits(const std::string& t, lib_bit_arr_t& out)
{
    out.clear();
    for (char c : t) {
        if (c != '0' && c != '1')
            return false;
        out.push_back(uint8_t(c - '0'));
    }
    return !out.empty();
}

// The comma in the returns assigns v first and then yields true for "understood"; the result is
// not the value read. An unknown word leaves v alone.
bool yes_no(const std::string& t, bool& v)
{
    const std::string l = lower(t);
    if (l == "yes" || l == "true" || l == "1" || l == "on")
        return v = true, true;
    if (l == "no" || l == "false" || l == "0" || l == "off")
        return v = false, true;
    return false;
}

std::string range_text(const std::string& what, const std::string& value, int64_t lo, int64_t hi)
{
    return what + "=" + value + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
}

}  // namespace

// Finds the library type for a name, ignoring case and outer spaces. Only the four layouts tested
// below can be chosen by text; names of other rows are refused like unknown ones. type changes
// only on success.
bool lib_frame_text_t::read_map(const std::string& text, int32_t& type)
{
    const std::string l = lower(trim(text));
    if (l == "design") {
        type = -1;
        return true;
    }
    for (const plib_constellation_row_t& row : plib_type_table_t::constellations()) {
        const bool plain = row.layout == plib_layout_t::ASK || row.layout == plib_layout_t::PSK ||
            row.layout == plib_layout_t::APSK || row.layout == plib_layout_t::QAM;
        // The null test must come before lower, which would build a string from the pointer.
        if (plain && row.name != nullptr && lower(row.name) == l) {
            type = row.library_type;
            return true;
        }
    }
    return false;
}

// Reverse of read_map for messages, but without its layout filter. A type with no named row, such
// as -1 for the design's own map, reads as "design".
const char* lib_frame_text_t::map_name(int32_t type)
{
    for (const plib_constellation_row_t& row : plib_type_table_t::constellations())
        if (row.library_type == type && row.name != nullptr)
            return row.name;
    return "design";
}

// These words are also the input vocabulary: _read_field and _read_field_key compare lower-cased
// text with them. They must stay lower case, and changing one changes what settings are accepted.
const char* lib_frame_text_t::kind_name(lib_field_kind_t k)
{
    switch (k) {
    case lib_field_kind_t::PREAMBLE: return "preamble";
    case lib_field_kind_t::SYNC: return "sync";
    case lib_field_kind_t::HEADER: return "header";
    case lib_field_kind_t::PAYLOAD: return "payload";
    case lib_field_kind_t::PILOT: return "pilot";
    case lib_field_kind_t::USER: return "user";
    }
    return "user";
}

// read_marker matches its lower-cased purpose value against these words, so they too must stay
// lower case.
const char* lib_frame_text_t::purpose_name(lib_marker_purpose_t p)
{
    switch (p) {
    case lib_marker_purpose_t::NONE: return "none";
    case lib_marker_purpose_t::TRIGGER: return "trigger";
    case lib_marker_purpose_t::LEVEL_HOLD: return "level-hold";
    case lib_marker_purpose_t::BLANKING: return "blanking";
    case lib_marker_purpose_t::ATTENUATION: return "attenuation";
    case lib_marker_purpose_t::BURST: return "burst";
    }
    return "none";
}

// Reads items such as "sync symbols=16 bits=pattern:10; payload symbols=100". A blank text
// succeeds with an empty list, which the plan turns into a single field.
bool lib_frame_text_t::read_fields(const std::string& text, std::vector<lib_field_config_t>& out, std::string& reason)
{
    std::vector<lib_field_config_t> fields;
    for (const std::string& item : split(text, ';')) {
        lib_field_config_t f;
        if (!_read_field(item, f, reason))
            return false;
        // Markers refer to a field by name and lookup stops at the first match, so a second field
        // of the same name could not be reached. Case counts: "Sync" and "sync" are two names.
        for (const lib_field_config_t& g : fields)
            if (g.name == f.name) {
                reason = "Field '" + f.name + "' is named twice";
                return false;
            }
        fields.push_back(std::move(f));
    }
    out = std::move(fields);
    return true;
}

bool lib_frame_text_t::_read_field(const std::string& item, lib_field_config_t& f, std::string& reason)
{
    // The item comes trimmed and not empty from split, so there is a first word. Words are cut at
    // spaces, hence no value can contain one.
    std::vector<std::string> words = split(item, ' ');
    f.name = words.front();
    // Catches an item that begins with a setting, such as "symbols=100", which would otherwise
    // become the field's name.
    if (f.name.find('=') != std::string::npos) {
        reason = "Field '" + item + "': a field starts with its name";
        return false;
    }
    // The name says the kind unless a kind= says otherwise.
    f.kind = lib_field_kind_t::USER;
    // Runs before the keys are read so that kind= can override it. "SYNC" becomes a sync field; a
    // name that matches none stays USER.
    for (lib_field_kind_t k : {lib_field_kind_t::PREAMBLE, lib_field_kind_t::SYNC, lib_field_kind_t::HEADER,
                               lib_field_kind_t::PAYLOAD, lib_field_kind_t::PILOT})
        if (lower(f.name) == kind_name(k))
            f.kind = k;
    for (size_t i = 1; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string::npos) {
            reason = "Field '" + f.name + "': '" + words[i] + "' is not key=value";
            return false;
        }
        // Cut at the first equals sign, so a file path may contain further ones. Only the key is
        // lower-cased; the value keeps its case for paths and messages.
        if (!_read_field_key(lower(words[i].substr(0, eq)), words[i].substr(eq + 1), f, reason))
            return false;
    }
    return true;
}

bool lib_frame_text_t::_read_field_key(const std::string& key, const std::string& value, lib_field_config_t& f,
                                       std::string& reason)
{
    const std::string where = "Field '" + f.name + "': ";
    int64_t v = 0;
    const std::string l = lower(value);
    if (key == "kind") {
        for (lib_field_kind_t k : {lib_field_kind_t::PREAMBLE, lib_field_kind_t::SYNC, lib_field_kind_t::HEADER,
                                   lib_field_kind_t::PAYLOAD, lib_field_kind_t::PILOT, lib_field_kind_t::USER})
            if (l == kind_name(k))
                return f.kind = k, true;
        reason = where + "kind=" + value + " is not one of preamble, sync, header, payload, pilot, user";
        return false;
    }
    if (key == "symbols" || key == "repeat" || key == "pilots") {
        // The three counts share one branch, and the conditional below picks the member to write.
        // Pilots start at 2, so a field without pilots leaves the key out instead of giving 0.
        const int64_t lo = key == "pilots" ? 2 : 1;
        const int64_t hi = key == "symbols" ? MAX_FIELD_SYMBOLS : key == "repeat" ? MAX_REPEAT : 1024;
        if (!whole(value, lo, hi, v)) {
            reason = where + range_text(key, value, lo, hi);
            return false;
        }
        (key == "symbols" ? f.symbols : key == "repeat" ? f.repeat : f.pilot_period) = uint32_t(v);
        return true;
    }
    if (key == "bits") {
        static const std::pair<const char*, lib_bit_source_t> names[] = {
            {"design", lib_bit_source_t::DESIGN}, {"pn7", lib_bit_source_t::PN7},
            {"pn9", lib_bit_source_t::PN9},       {"pn15", lib_bit_source_t::PN15},
            {"pn23", lib_bit_source_t::PN23},     {"prbs31", lib_bit_source_t::PRBS31},
            {"zeros", lib_bit_source_t::ZEROS},   {"ones", lib_bit_source_t::ONES}};
        for (const auto& n : names)
            if (l == n.first)
                return f.source = n.second, true;
        // rfind at position 0 tests for a prefix. The test uses the lower-cased copy, while the
        // bits are cut from the value after the prefix's 8 characters.
        if (l.rfind("pattern:", 0) == 0) {
            const std::string p = value.substr(8);
            if (!bits(p, f.pattern)) {
                reason = where + "bits=" + value + ": a pattern holds only the characters 0 and 1";
                return false;
            }
            if (f.pattern.size() > MAX_PATTERN_BITS) {
                reason = where + "bits=pattern: " + std::to_string(f.pattern.size()) + " bits, at most " +
                    std::to_string(MAX_PATTERN_BITS);
                return false;
            }
            f.source = lib_bit_source_t::PATTERN;
            return true;
        }
        // Only the path is stored; the pattern stays empty until the caller loads the file, and
        // the plan refuses the field if it is still empty then. A bare "file:" fails the size test
        // and ends in the message below.
        if (l.rfind("file:", 0) == 0 && value.size() > 5) {
            f.file = value.substr(5);
            f.source = lib_bit_source_t::PATTERN;
            return true;
        }
        reason = where + "bits=" + value +
            " is not one of design, pn7, pn9, pn15, pn23, prbs31, zeros, ones, pattern:BITS, file:PATH";
        return false;
    }
    if (key == "continue" || key == "gray") {
        // The conditional yields a reference, so yes_no writes straight into the chosen member.
        if (!yes_no(value, key == "gray" ? f.gray : f.continue_bits)) {
            reason = where + key + "=" + value + " is not yes or no";
            return false;
        }
        return true;
    }
    if (key == "map") {
        if (!read_map(value, f.map)) {
            reason = where + "map=" + value +
                " is not design or an ASK, PSK, APSK or QAM name (BPSK, QPSK, 16QAM, ...)";
            return false;
        }
        return true;
    }
    if (key == "crc") {
        // The range alone would let values such as 8 through, so the allowed sizes are tested one
        // by one. 0 is taken as well and means no CRC.
        if (!whole(value, 0, 32, v) || (v != 0 && v != 16 && v != 24 && v != 32)) {
            reason = where + "crc=" + value + " is not 16, 24 or 32";
            return false;
        }
        f.crc = int(v);
        return true;
    }
    if (key == "pilot") {
        // Empty pieces are kept so that "1:" still counts as two parts and real refuses the empty
        // one.
        const std::vector<std::string> iq = split(value, ':', true);
        double i = 0, q = 0;
        if (iq.size() != 2 || !real(iq[0], i) || !real(iq[1], q) || std::abs(lib_cplx_t(i, q)) > 10.0) {
            reason = where + "pilot=" + value + " is not a point I:Q (each within 10)";
            return false;
        }
        f.pilot_point = lib_cplx_t(i, q);
        return true;
    }
    reason = where + "'" + key +
        "' is not a field setting (kind, symbols, repeat, bits, continue, map, gray, crc, "
        "pilots, pilot)";
    return false;
}

// Reads state, level and bits mode of each slot, as in "on,off,on:-6:restart". Slots are numbered
// from 1 in messages. Empty items are dropped by split, so "on,,off" is two slots, not three.
bool lib_frame_text_t::read_slots(const std::string& text, std::vector<lib_slot_config_t>& out, std::string& reason)
{
    std::vector<lib_slot_config_t> slots;
    for (const std::string& item : split(text, ',')) {
        const std::vector<std::string> parts = split(item, ':', true);
        lib_slot_config_t s;
        const std::string where = "Slot " + std::to_string(slots.size() + 1) + ": ";
        const std::string state = lower(parts[0]);
        if (state != "on" && state != "off") {
            reason = where + "'" + item + "' does not start with on or off";
            return false;
        }
        s.on = state == "on";
        // An empty level keeps has_level false and the slot takes the burst level, which lets
        // "on::restart" set the third part alone.
        if (parts.size() > 1 && !parts[1].empty()) {
            if (!real(parts[1], s.level_db) || s.level_db > 0.0 || s.level_db < -60.0) {
                reason = where + "level " + parts[1] + " dB is out of range (-60 to 0)";
                return false;
            }
            s.has_level = true;
        }
        if (parts.size() > 2) {
            const std::string bits_mode = lower(parts[2]);
            if (bits_mode != "restart" && bits_mode != "continue") {
                reason = where + "'" + parts[2] + "' is not restart or continue";
                return false;
            }
            s.restart = bits_mode == "restart";
        }
        if (parts.size() > 3) {
            reason = where + "'" + item + "' has more than state, level and bits";
            return false;
        }
        slots.push_back(s);
    }
    // A blank text means one default slot that is on, so the list handed back is not empty.
    if (slots.empty())
        slots.push_back(lib_slot_config_t{});
    if (slots.size() > MAX_SLOTS) {
        reason = "Slots: " + std::to_string(slots.size()) + " slots, at most " + std::to_string(MAX_SLOTS);
        return false;
    }
    out = std::move(slots);
    return true;
}

// An item without an equals sign is a rule and adds to the list; one with it is a setting of the
// whole channel, as in "burst:-8:8; polarity=negative; delay=4". The result replaces out entirely,
// so a setting absent from the text goes back to its default. channel counts from 0, messages from
// 1.
bool lib_frame_text_t::read_marker(const std::string& text, int channel, lib_marker_channel_t& out, std::string& reason)
{
    lib_marker_channel_t m;
    const std::string where = "Marker " + std::to_string(channel + 1) + ": ";
    for (const std::string& item : split(text, ';')) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos) {
            lib_marker_rule_t r;
            if (!_read_rule(item, r, reason)) {
                // _read_rule does not know the channel, so its reason gets the marker's number
                // here.
                reason = where + reason;
                return false;
            }
            m.rules.push_back(std::move(r));
            continue;
        }
        const std::string key = lower(trim(item.substr(0, eq))), value = trim(item.substr(eq + 1));
        int64_t v = 0;
        if (key == "polarity") {
            const std::string l = lower(value);
            if (l != "positive" && l != "negative") {
                reason = where + "polarity=" + value + " is not positive or negative";
                return false;
            }
            m.negative = l == "negative";
        } else if (key == "delay") {
            if (!whole(value, -MAX_DELAY, MAX_DELAY, v)) {
                reason = where + range_text("delay", value, -MAX_DELAY, MAX_DELAY);
                return false;
            }
            m.delay = int32_t(v);
        } else if (key == "purpose") {
            bool found = false;
            // The comma keeps both assignments under the one if. The names differ, so at most one
            // purpose matches and the loop needs no break.
            for (lib_marker_purpose_t p :
                 {lib_marker_purpose_t::NONE, lib_marker_purpose_t::TRIGGER, lib_marker_purpose_t::LEVEL_HOLD,
                  lib_marker_purpose_t::BLANKING, lib_marker_purpose_t::ATTENUATION, lib_marker_purpose_t::BURST})
                if (lower(value) == purpose_name(p))
                    m.purpose = p, found = true;
            if (!found) {
                reason = where + "purpose=" + value +
                    " is not one of none, trigger, level-hold, blanking, attenuation, burst";
                return false;
            }
        } else {
            reason = where + "'" + key + "' is not polarity, delay or purpose";
            return false;
        }
    }
    out = std::move(m);
    return true;
}

// Reads one rule whose first part selects the kind and whose other parts depend on it. r must
// arrive with its defaults, because parts left out are not written. Failure reasons quote the item
// but not the channel.
bool lib_frame_text_t::_read_rule(const std::string& item, lib_marker_rule_t& r, std::string& reason)
{
    const std::vector<std::string> p = split(item, ':', true);
    const std::string kind = lower(p[0]);
    int64_t v = 0;
    // A missing part counts as success and leaves the default, which makes a width optional. A
    // part that is present but empty, as in "slot:", is refused. The upper limit is 2^40 samples.
    const auto positive = [&](size_t i, const char* what, uint64_t& dst) {
        if (i >= p.size())
            return true;
        if (!whole(p[i], 1, int64_t(1) << 40, v)) {
            reason = "'" + item + "': " + what + " " + p[i] + " must be a whole number of samples from 1";
            return false;
        }
        dst = uint64_t(v);
        return true;
    };
    if (kind == "restart" || kind == "frame" || kind == "slot") {
        r.kind = kind == "restart" ? lib_marker_rule_kind_t::RESTART
            : kind == "frame"      ? lib_marker_rule_kind_t::FRAME
                                   : lib_marker_rule_kind_t::SLOT;
        if (p.size() > 2) {
            reason = "'" + item + "' takes one width";
            return false;
        }
        return positive(1, "width", r.width);
    }
    if (kind == "burst") {
        r.kind = lib_marker_rule_kind_t::BURST;
        // The loop reads at most the two offsets; the edge word is handled after it.
        // "burst:-8:8:ramp" gives from -8, to 8 and the ramps' outer edges, while a plain "burst"
        // keeps 0, 0 and the useful part.
        for (size_t i = 1; i < p.size() && i < 3; ++i) {
            if (!whole(p[i], -MAX_GATE_OFFSET, MAX_GATE_OFFSET, v)) {
                reason = "'" + item +
                    "': " + range_text(i == 1 ? "start offset" : "end offset", p[i], -MAX_GATE_OFFSET, MAX_GATE_OFFSET);
                return false;
            }
            (i == 1 ? r.from : r.to) = v;
        }
        if (p.size() > 3) {
            const std::string edge = lower(p[3]);
            if (edge != "ramp" && edge != "useful") {
                reason = "'" + item + "': " + p[3] + " is not ramp or useful";
                return false;
            }
            r.ramp_edges = edge == "ramp";
        }
        // With too many parts the comma expression sets the reason and then yields false.
        return p.size() <= 4 || (reason = "'" + item + "' has too many parts", false);
    }
    if (kind == "field") {
        r.kind = lib_marker_rule_kind_t::FIELD;
        if (p.size() != 2 || p[1].empty()) {
            reason = "'" + item + "' names no field (field:NAME)";
            return false;
        }
        // Kept as typed, since field names are case-sensitive. Whether the frame has such a field
        // is checked by lib_frame_plan_t::_check_markers, once the fields are known.
        r.field = p[1];
        return true;
    }
    if (kind == "pulse") {
        r.kind = lib_marker_rule_kind_t::PULSE;
        // Checked first because the positive helper would let a missing period or width pass.
        if (p.size() < 3 || p.size() > 4) {
            reason = "'" + item + "' is not pulse:PERIOD:WIDTH[:PHASE]";
            return false;
        }
        if (!positive(1, "period", r.period) || !positive(2, "width", r.width))
            return false;
        if (p.size() == 4) {
            // The phase may be 0, so it is read with whole directly and not with the helper that
            // starts at 1.
            if (!whole(p[3], 0, int64_t(1) << 40, v)) {
                reason = "'" + item + "': phase " + p[3] + " must be a whole number of samples from 0";
                return false;
            }
            r.phase = uint64_t(v);
        }
        return true;
    }
    if (kind == "pattern") {
        r.kind = lib_marker_rule_kind_t::PATTERN;
        // The size test must come first, since a bare "pattern" has no part 1 to read.
        if (p.size() < 2 || !bits(p[1], r.pattern)) {
            reason = "'" + item + "': a pattern holds only the characters 0 and 1";
            return false;
        }
        if (r.pattern.size() > MAX_PATTERN_BITS) {
            // Quotes only the first 20 characters, because the item holds the whole oversized
            // pattern.
            reason = "'" + item.substr(0, 20) + "...': " + std::to_string(r.pattern.size()) + " bits, at most " +
                std::to_string(MAX_PATTERN_BITS);
            return false;
        }
        if (p.size() > 2) {
            const std::string per = lower(p[2]);
            if (per != "symbol" && per != "sample") {
                reason = "'" + item.substr(0, 40) + "': " + p[2] + " is not symbol or sample";
                return false;
            }
            r.per_symbol = per == "symbol";
        }
        return true;
    }
    if (kind == "list") {
        r.kind = lib_marker_rule_kind_t::LIST;
        // Colons also separate position from state, so the parts in p are of no use here and the
        // text after the first colon is cut again at commas. "list:0:1,100:0" turns on at 0 and
        // off at 100. Without a colon the rest is empty and the rule is refused below.
        const std::string rest = item.substr(item.find(':') == std::string::npos ? item.size() : item.find(':') + 1);
        for (const std::string& t : split(rest, ',')) {
            const std::vector<std::string> ps = split(t, ':', true);
            int64_t state = 0;
            if (ps.size() != 2 || !whole(ps[0], 0, int64_t(1) << 40, v) || !whole(ps[1], 0, 1, state)) {
                reason = "'" + t + "' is not position:state (state 0 or 1)";
                return false;
            }
            // Equal positions are refused as well as falling ones. The plan depends on this order
            // when it compares just the last position with the loop's length.
            if (!r.transitions.empty() && uint64_t(v) <= r.transitions.back().first) {
                reason = "'" + t + "': positions must rise";
                return false;
            }
            r.transitions.emplace_back(uint64_t(v), state == 1);
        }
        // Keeps the list from being empty, which the plan needs before it reads the last
        // transition.
        if (r.transitions.empty()) {
            reason = "'" + item + "' lists no transition (list:POS:STATE,POS:STATE)";
            return false;
        }
        return true;
    }
    reason = "'" + item + "' is not a rule (restart, frame, slot, burst, field, pulse, pattern, list)";
    return false;
}

namespace {

// The value a word names (case and spaces aside); false for a word not in the list.
template <class T> bool pick(const std::string& text, std::initializer_list<std::pair<const char*, T>> words, T& out)
{
    // Only the text is lower-cased, so the words in the callers' lists must be lower case to
    // match. out keeps its value when nothing does.
    const std::string l = lower(trim(text));
    for (const auto& [word, value] : words)
        if (l == word) {
            out = value;
            return true;
        }
    return false;
}

}  // namespace

bool lib_frame_text_t::read_shape(const std::string& text, lib_ramp_shape_t& out)
{
    using S = lib_ramp_shape_t;
    // Two words, sin2 and raised-cosine, lead to the same shape.
    return pick<S>(text,
                   {{"linear", S::LINEAR},
                    {"sin2", S::SIN2},
                    {"raised-cosine", S::SIN2},
                    {"blackman", S::BLACKMAN},
                    {"gaussian", S::GAUSSIAN}},
                   out);
}

bool lib_frame_text_t::read_placement(const std::string& text, lib_placement_t& out)
{
    using P = lib_placement_t;
    return pick<P>(text, {{"inside", P::INSIDE}, {"outside", P::OUTSIDE}, {"phasing", P::PHASING}}, out);
}

bool lib_frame_text_t::read_unit(const std::string& text, lib_length_unit_t& out)
{
    using U = lib_length_unit_t;
    // The same three words appear in the plan's refusals through unit_name, so a message shows the
    // unit as it can be typed.
    return pick<U>(text, {{"symbols", U::SYMBOLS}, {"samples", U::SAMPLES}, {"seconds", U::SECONDS}}, out);
}

// Takes the word "zero" for exact silence or a number for a finite level. "zero" leaves db
// untouched, and a number such as -60 clears the flag and sets db. The digit 0 is not the word: it
// is read as 0 dB, above the -10 limit, and refused.
bool lib_frame_text_t::read_off_level(const std::string& text, bool& zero, double& db, std::string& reason)
{
    const std::string l = lower(trim(text));
    if (l == "zero") {
        zero = true;
        return true;
    }
    double v = 0;
    if (!real(l, v) || v > -10.0 || v < -80.0) {
        reason = "Off level " + text + " is not zero or a level from -80 to -10 dB";
        return false;
    }
    zero = false;
    db = v;
    return true;
}

bool lib_frame_text_t::read_tails(const std::string& text, bool& ring)
{
    return pick<bool>(text, {{"ring", true}, {"cut", false}}, ring);
}
