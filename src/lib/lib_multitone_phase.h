#pragma once
// Phase plans of a multitone: which phase each unit line gets. Random is the generator's
// own draw; zero phases add up to a peak of L lines (crest factor 10 log10 L); Newman's
// quadratic phases, pi k^2 / K for the k-th of K lines in frequency order, spread the
// energy over the period; the low-crest plan repeats from several starts: clip the period's
// peaks, transform, keep each line's new phase at unit magnitude (deterministic).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib_types.h"

class lib_multitone_phase_t {
public:
    enum plan_t { RANDOM = 0, ZERO = 1, NEWMAN = 2, LOW_CREST = 3 };
    // The low-crest plan: Newman's phases and then seeded random ones as starts, each
    // refined by ROUNDS rounds of clipping; the best period seen wins. Starts are as many
    // as ROUND_BUDGET samples of rounds allow (one at the longest period), MAX_STARTS at most.
    static constexpr int ROUNDS = 100;
    static constexpr int MAX_STARTS = 12;
    static constexpr size_t ROUND_BUDGET = size_t(ROUNDS) * 65536;
    static constexpr uint64_t STARTS_SEED = 0x7a17;

    // Sets the phases of the non-zero lines of a power-of-two spectrum (zero frequency at
    // index 0) by the plan; RANDOM leaves them as they are.
    static void apply(int plan, lib_iq_data_arr_t& lines);
    // Peak power over mean power of x, in dB.
    static double crest_db(const lib_iq_data_arr_t& x);

private:
    static void _low_crest(lib_iq_data_arr_t& lines, const std::vector<size_t>& bins);
};
