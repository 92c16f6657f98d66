/*
 * Turns a frame configuration and a few facts about the design into sample counts, or refuses with
 * a reason that quotes the offending value. The work runs through make: it sizes the fields one
 * after another, converts ramp and guard to samples, adds up one slot, multiplies that out to the
 * loop and checks the marker rules last. Later steps rely on numbers that earlier ones have
 * bounded, so the order matters. A refusal may leave the plan partly filled; use it only after a
 * true return.
 */
#include "lib_frame_plan.h"

#include <cmath>

#include "lib_common.h"
#include "lib_frame_text.h"

namespace {
std::string num(double v)
{
    std::string s = std::to_string(v);
    // to_string gives six decimals: 2.500000 becomes 2.5, and 100.000000 becomes "100." here,
    // whose point goes next. The point also stops the trim from eating the zeros of 100 itself.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}
const char* unit_name(lib_length_unit_t u)
{
    return u == lib_length_unit_t::SYMBOLS ? "symbols" : u == lib_length_unit_t::SECONDS ? "seconds" : "samples";
}
}  // namespace

// The pointer leads into this plan's own vector, so it lasts only while fields is left alone. The
// comparison is case-sensitive; nullptr means no such name.
const lib_frame_plan_t::field_t* lib_frame_plan_t::field(const std::string& name) const
{
    for (const field_t& f : fields)
        if (f.config.name == name)
            return &f;
    return nullptr;
}

bool lib_frame_plan_t::_to_samples(double value, lib_length_unit_t unit, const lib_frame_design_info_t& d,
                                   double& samples)
{
    switch (unit) {
    case lib_length_unit_t::SYMBOLS: samples = value * d.samples_per_symbol; break;
    case lib_length_unit_t::SECONDS: samples = value * d.symbol_rate * d.samples_per_symbol; break;
    case lib_length_unit_t::SAMPLES: samples = value; break;
    }
    // Rounds to whole samples: 2.5 symbols at 8 samples each give 20. A negative, infinite or NaN
    // value returns false, so callers test the result before they cast samples to an integer.
    samples = std::round(samples);
    return std::isfinite(samples) && value >= 0.0;
}

bool lib_frame_plan_t::_plan_field(const lib_field_config_t& f, const lib_frame_design_info_t& d, field_t& out,
                                   std::string& reason)
{
    const std::string where = "Field '" + f.name + "': ";
    out.config = f;
    // A tone design's fields are tones of its own table: no other map, no pilot point.
    if (d.tones && (f.map >= 0 || f.pilot_period > 0)) {
        reason = where +
            (f.map >= 0 ? "map=" + std::string(lib_frame_text_t::map_name(f.map))
                        : "pilots=" + std::to_string(f.pilot_period)) +
            ": the fields of an FSK or MSK design take its own tones (map=design, no pilots)";
        return false;
    }
    // A map of 16 points gives log2(16) = 4 bits; lround absorbs a floating-point error that a
    // plain cast would cut down to 3.
    out.bits_per_symbol = f.map < 0 ? d.bits_per_symbol
                                    : uint32_t(std::lround(std::log2(lib_common_t::get_constellation_point(f.map))));
    out.data_bits = uint64_t(f.symbols) * out.bits_per_symbol;
    // The division drops the rest, so a last group shorter than the period gets no pilot: 105
    // symbols with a pilot every 10 make 115 on air.
    out.air_symbols = f.symbols + (f.pilot_period > 0 ? f.symbols / f.pilot_period : 0);
    out.total_symbols = out.air_symbols * f.repeat;
    if (out.total_symbols * d.samples_per_symbol > MAX_SAMPLES) {
        reason = where + "symbols=" + std::to_string(f.symbols) + " (repeat " + std::to_string(f.repeat) + ") makes " +
            std::to_string(out.total_symbols * d.samples_per_symbol) + " samples, more than the limit of " +
            std::to_string(MAX_SAMPLES);
        return false;
    }
    // The CRC sits inside the field's own bits, so at least one payload bit must remain. This test
    // also keeps the subtraction of 32 below from wrapping.
    if (f.crc != 0 && out.data_bits <= uint64_t(f.crc)) {
        reason = where + "crc=" + std::to_string(f.crc) + " needs more than " + std::to_string(f.crc) +
            " bits, the field holds " + std::to_string(out.data_bits);
        return false;
    }
    // For example, 100 symbols of 2 bits leave 168 payload bits, which is 21 bytes; 99 symbols
    // leave 166 and are refused.
    if (f.crc == 32 && (out.data_bits - 32) % 8 != 0) {
        reason = where + "crc=32 covers whole bytes: " + std::to_string(out.data_bits - 32) +
            " payload bits is not a multiple of 8";
        return false;
    }
    if (f.source == lib_bit_source_t::PATTERN && f.pattern.empty()) {
        reason = where + "bits=" + (f.file.empty() ? "pattern" : "file:" + f.file) + " holds no bits";
        return false;
    }
    return true;
}

bool lib_frame_plan_t::make(const lib_frame_config_t& c, const lib_frame_design_info_t& d, lib_frame_plan_t& p,
                            std::string& reason)
{
    p = lib_frame_plan_t{};
    if (!d.symbol_family) {
        reason = "Frames and bursts need a family with symbols (APSK & QAM, MFSK, custom), not multitone";
        return false;
    }
    if (d.tones && !d.tones_filter_ok) {
        reason = "Bursts of FSK need the filter None or Gaussian";
        return false;
    }
    p.sps = d.samples_per_symbol;
    std::vector<lib_field_config_t> fields = c.fields;
    // Without fields the burst is one default payload field that carries the design's own symbol
    // count.
    if (fields.empty()) {
        fields.emplace_back();
        fields.back().symbols = d.design_symbols;
    }
    for (const lib_field_config_t& f : fields) {
        field_t planned;
        if (!_plan_field(f, d, planned, reason))
            return false;
        // The offset is taken before the field is added: fields of 20 and 110 symbols start at 0
        // and 20 and make a burst of 130.
        planned.offset = p.burst_symbols;
        p.burst_symbols += planned.total_symbols;
        p.fields.push_back(std::move(planned));
    }
    p.useful = p.burst_symbols * p.sps;
    // Each field passed this limit alone; their sum may still exceed it.
    if (p.useful > MAX_SAMPLES) {
        reason = "The frame's fields make " + std::to_string(p.useful) + " samples, more than the limit of " +
            std::to_string(MAX_SAMPLES);
        return false;
    }
    double ramp = 0, guard = 0;
    if (!_to_samples(c.ramp, c.ramp_unit, d, ramp) || ramp > 64.0 * p.sps) {
        reason = "Ramp " + num(c.ramp) + " " + unit_name(c.ramp_unit) + " is out of range (0 to 64 symbols, " +
            std::to_string(64 * p.sps) + " samples)";
        return false;
    }
    p.ramp = uint64_t(ramp);
    // Inside ramps both lie over the useful part and must not overlap. Exactly half is allowed: 20
    // samples each in a useful part of 40.
    if (c.placement == lib_placement_t::INSIDE && 2 * p.ramp > p.useful) {
        reason = "Ramp of " + std::to_string(p.ramp) + " samples is longer than half the useful part (" +
            std::to_string(p.useful) + " samples) with placement inside";
        return false;
    }
    // Written as a negated range so that a NaN is refused too; the level test below does the same.
    if (c.shape == lib_ramp_shape_t::GAUSSIAN && !(c.gaussian_bt >= 0.3 && c.gaussian_bt <= 3.0)) {
        reason = "Gaussian ramp BT " + num(c.gaussian_bt) + " is out of range (0.3 to 3)";
        return false;
    }
    // This bound keeps the cast to uint64_t in range. The loop limit further down is the tighter
    // one.
    if (!_to_samples(c.guard, c.guard_unit, d, guard) || guard > MAX_GUARD_SAMPLES) {
        reason = "Guard " + num(c.guard) + " " + unit_name(c.guard_unit) + " (" + num(guard) +
            " samples) is out of range (0 to 1e9 samples)";
        return false;
    }
    p.guard = uint64_t(guard);
    if (!(c.level_db <= 0.0 && c.level_db >= -60.0)) {
        reason = "Burst level " + num(c.level_db) + " dB is out of range (-60 to 0)";
        return false;
    }
    if (c.frames < 1 || c.frames > MAX_FRAMES) {
        reason = "Frames " + std::to_string(c.frames) + " is out of range (1 to " + std::to_string(MAX_FRAMES) + ")";
        return false;
    }
    p.frames = c.frames;
    p.slot_count = uint32_t(c.slot_list.empty() ? 1 : c.slot_list.size());
    const bool outside = c.placement != lib_placement_t::INSIDE;
    p.pre = p.post = outside ? p.ramp : 0;
    // Rounded up to cover a partly used symbol: a ramp of 20 samples at 8 per symbol needs 27 / 8
    // = 3 symbols. Phasing counts as outside here.
    p.extension = outside ? (p.ramp + p.sps - 1) / p.sps : 0;
    p.slot_length = p.pre + p.useful + p.post + p.guard;
    // Computed in double because the integer product could wrap and slip under the limit. Totals
    // that pass are at most 2^24, which a double holds exactly, so the cast back loses nothing.
    const double total = double(p.slot_length) * p.slot_count * p.frames;
    if (total > double(MAX_SAMPLES)) {
        reason = "The loop would be " + num(total) + " samples (" + std::to_string(p.frames) + " frames of " +
            std::to_string(p.slot_count) + " slots of " + std::to_string(p.slot_length) +
            " samples), more than the limit of " + std::to_string(MAX_SAMPLES);
        return false;
    }
    p.length = uint64_t(total);
    return _check_markers(c, p, reason);
}

// Runs last because it needs the planned fields and the loop length. A LIST rule must hold at
// least one transition, in rising order: then testing the last position covers the others. In a
// loop of 1120 samples, 1119 is the highest position allowed.
bool lib_frame_plan_t::_check_markers(const lib_frame_config_t& c, const lib_frame_plan_t& p, std::string& reason)
{
    for (size_t m = 0; m < c.markers.size(); ++m)
        for (const lib_marker_rule_t& r : c.markers[m].rules)
            if (r.kind == lib_marker_rule_kind_t::FIELD && p.field(r.field) == nullptr) {
                reason = "Marker " + std::to_string(m + 1) + ": field:" + r.field + " names no field of the frame";
                return false;
            } else if (r.kind == lib_marker_rule_kind_t::LIST && r.transitions.back().first >= p.length) {
                reason = "Marker " + std::to_string(m + 1) + ": position " +
                    std::to_string(r.transitions.back().first) + " is beyond the loop of " + std::to_string(p.length) +
                    " samples";
                return false;
            }
    return true;
}
