/*
 * Draws marker rules as gates into one byte per sample, ORing them so that overlapping rules and
 * channels add up. build() notes which channels have rules and runs _rule for each of those. _rule
 * turns a rule into sample ranges taken from the frame plan and hands them to _set, which wraps
 * them round the loop; patterns write their samples directly. A delayed or inverted channel is
 * drawn in a separate lane first and then merged into its bit.
 */
#include "lib_marker_builder.h"

#include <algorithm>

void lib_marker_builder_t::_set(std::vector<uint8_t>& lane, int64_t start, int64_t count, uint8_t bit)
{
    const int64_t n = int64_t(lane.size());
    if (count <= 0 || n == 0)
        return;
    count = std::min(count, n);
    // The remainder keeps the sign of start, so n is added back: with n = 10, start = -2 and count
    // = 5, at is 8 and the gate covers samples 8, 9, 0, 1 and 2.
    int64_t at = ((start % n) + n) % n;
    while (count > 0) {
        const int64_t run = std::min(count, n - at);
        uint8_t* p = lane.data() + at;
        for (int64_t i = 0; i < run; ++i)
            p[i] = uint8_t(p[i] | bit);
        count -= run;
        at = 0;
    }
}

void lib_marker_builder_t::_rule(const lib_marker_rule_t& r, const lib_frame_config_t& c, const lib_frame_plan_t& p,
                                 std::vector<uint8_t>& lane, uint8_t bit)
{
    const auto gate = [bit](std::vector<uint8_t>& l, int64_t start, int64_t count) { _set(l, start, count, bit); };
    const int64_t n = int64_t(lane.size());
    const auto slot_on = [&](uint32_t s) { return c.slot_list.empty() || c.slot_list[s].on; };
    switch (r.kind) {
    case lib_marker_rule_kind_t::RESTART: gate(lane, 0, int64_t(r.width)); break;
    case lib_marker_rule_kind_t::FRAME:
        for (uint32_t f = 0; f < p.frames; ++f)
            gate(lane, int64_t(p.slot_start(f, 0)), int64_t(r.width));
        break;
    case lib_marker_rule_kind_t::SLOT:
        for (uint32_t f = 0; f < p.frames; ++f)
            for (uint32_t s = 0; s < p.slot_count; ++s)
                gate(lane, int64_t(p.slot_start(f, s)), int64_t(r.width));
        break;
    case lib_marker_rule_kind_t::BURST:
    case lib_marker_rule_kind_t::FIELD: {
        const lib_frame_plan_t::field_t* field = r.kind == lib_marker_rule_kind_t::FIELD ? p.field(r.field) : nullptr;
        for (uint32_t f = 0; f < p.frames; ++f)
            for (uint32_t s = 0; s < p.slot_count; ++s) {
                // Off slots get no burst or field gate, while the frame and slot rules above mark
                // them as well.
                if (!slot_on(s))
                    continue;
                const int64_t useful = int64_t(p.slot_start(f, s) + p.pre);
                if (field != nullptr) {
                    gate(lane, useful + int64_t(field->offset * p.sps), int64_t(field->total_symbols * p.sps));
                    continue;
                }
                // The ramps' outer edges: outside the useful part, or on it when the ramps are inside.
                const int64_t edge = r.ramp_edges ? int64_t(p.pre) : 0;
                const int64_t start = useful - edge + r.from;
                // With the useful part at 108, 200 long, pre and post 8, ramp edges on, from -10
                // and to 5, the gate runs from 90 up to 321. Offsets that leave end at or before
                // start draw nothing, as _set drops such counts.
                const int64_t end = useful + int64_t(p.useful) + (r.ramp_edges ? int64_t(p.post) : 0) + r.to;
                gate(lane, start, end - start);
            }
        break;
    }
    // The period must not be 0. In a loop of 12 with period 4, phase 3 and width 2, gates start at
    // -1, 3, 7 and 11, the first wrapping onto samples 11 and 0.
    case lib_marker_rule_kind_t::PULSE:
        // Each period's high part, placed as a gate (cyclic).
        for (int64_t start = int64_t(r.phase % r.period) - int64_t(r.period); start < n; start += int64_t(r.period))
            gate(lane, start, int64_t(std::min(r.width, r.period)));
        break;
    case lib_marker_rule_kind_t::PATTERN: {
        // The pattern must not be empty; it starts at sample 0 and repeats. With 4 samples per
        // symbol and 3 bits, sample 13 is in symbol 3 and takes bit 0 again.
        const uint64_t step = r.per_symbol ? p.sps : 1;
        for (int64_t i = 0; i < n; ++i)
            if (r.pattern[(uint64_t(i) / step) % r.pattern.size()] != 0)
                lane[size_t(i)] |= bit;
        break;
    }
    case lib_marker_rule_kind_t::LIST: {
        // A loop has no before: the state ahead of the first transition is the last one's.
        const auto& t = r.transitions;
        for (size_t k = 0; k < t.size(); ++k) {
            if (!t[k].second)
                continue;
            // The last state holds into the next round: with n = 100, low at 10 and high at 40,
            // the gate is 40 to 110, which wraps to samples 0 to 9.
            const uint64_t end = k + 1 < t.size() ? t[k + 1].first : uint64_t(n) + t.front().first;
            gate(lane, int64_t(t[k].first), int64_t(end - t[k].first));
        }
        break;
    }
    }
}

void lib_marker_builder_t::_merge(uint8_t* __restrict__ out, const uint8_t* __restrict__ lane, size_t count,
                                  uint8_t bit, uint8_t flip)
{
    // Distinct arrays: the compiler may take many bytes at a time.
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(out[i] | ((lane[i] ^ flip) * bit));
}

void lib_marker_builder_t::build(const lib_frame_config_t& c, const lib_frame_plan_t& p, lib_frame_layout_t& layout)
{
    layout.markers.clear();
    layout.channels_used = 0;
    for (size_t m = 0; m < c.markers.size(); ++m) {
        layout.purposes[m] = c.markers[m].purpose;
        if (!c.markers[m].rules.empty())
            layout.channels_used |= uint8_t(1u << m);
    }
    if (layout.channels_used == 0)
        return;
    const size_t n = size_t(p.length);
    layout.markers.assign(n, 0);  // in the memory it had, when it had enough
    std::vector<uint8_t> lane;
    for (size_t m = 0; m < c.markers.size(); ++m) {
        const lib_marker_channel_t& ch = c.markers[m];
        const uint8_t bit = uint8_t(1u << m);
        // A channel without rules stays 0 even when its polarity is negative.
        if (ch.rules.empty())
            continue;
        // Straight into the channel's bit, unless it is moved or inverted afterwards.
        if (ch.delay == 0 && !ch.negative) {
            for (const lib_marker_rule_t& r : ch.rules)
                _rule(r, c, p, layout.markers, bit);
            continue;
        }
        // Cleared for each channel because _set only adds bits, and drawn with bit 1 because
        // _merge inverts by XOR with 1.
        lane.assign(n, 0);
        for (const lib_marker_rule_t& r : ch.rules)
            _rule(r, c, p, lane, 1);
        // Output sample i is lane sample i - delay: two runs, no division a sample.
        const size_t d = size_t(((int64_t(ch.delay) % int64_t(n)) + int64_t(n)) % int64_t(n));
        const uint8_t flip = ch.negative ? 1 : 0;
        // With n = 10 and delay -2, d is 8: outputs 0 to 7 take lane samples 2 to 9, and outputs 8
        // and 9 take samples 0 and 1.
        _merge(layout.markers.data(), lane.data() + (n - d), d, bit, flip);
        _merge(layout.markers.data() + d, lane.data(), n - d, bit, flip);
    }
}
