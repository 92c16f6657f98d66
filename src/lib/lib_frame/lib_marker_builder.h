#pragma once
// Turns the four marker channels' rules into one byte per sample (channel m in bit m).
// Every rule is cyclic over the loop: a gate that runs past the end goes on at sample 0,
// and a delay moves the whole channel round the loop.

#include <vector>

#include "lib_frame_config.h"
#include "lib_frame_plan.h"

class lib_marker_builder_t {
public:
    // on: per slot of the frame, whether it carries a burst.
    static void build(const lib_frame_config_t& c, const lib_frame_plan_t& p, lib_frame_layout_t& layout);

private:
    static void _rule(const lib_marker_rule_t& r, const lib_frame_config_t& c, const lib_frame_plan_t& p,
                      std::vector<uint8_t>& lane, uint8_t bit);
    // out[i] |= bit where lane[i] XOR flip is 1.
    static void _merge(uint8_t* __restrict__ out, const uint8_t* __restrict__ lane, size_t count, uint8_t bit,
                       uint8_t flip);
    // Sets `bit` in lane[start, start + count) modulo its length.
    static void _set(std::vector<uint8_t>& lane, int64_t start, int64_t count, uint8_t bit);
};
