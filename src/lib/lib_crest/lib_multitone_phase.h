#pragma once
// Phase plans of a multitone: which phase each unit line gets. Random is the generator's
// own draw; zero phases add up to a peak of L lines (crest factor 10 log10 L); Newman's
// quadratic phases, pi k^2 / K for the k-th of K lines in frequency order, spread the
// energy over the period; the low-crest plan descends from several starts toward a flat
// envelope (lib_phase_descent_t; deterministic).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib_types.h"

class lib_multitone_phase_t {
public:
    enum plan_t { RANDOM = 0, ZERO = 1, NEWMAN = 2, LOW_CREST = 3 };
    // The low-crest plan: Newman's phases and then seeded random ones as starts, each
    // refined by lib_phase_descent_t; the best period met wins. ITERATIONS steps in each
    // stage of one start at a period of WORK_BUDGET samples; shorter periods spend the same
    // work on more starts and more steps (MAX_STARTS and MAX_ITERATIONS at most).
    static constexpr int ITERATIONS = 5;
    static constexpr int MAX_ITERATIONS = 60;
    static constexpr int MAX_STARTS = 12;
    static constexpr size_t WORK_BUDGET = 65536;
    static constexpr uint64_t STARTS_SEED = 0x7a17;

    // Sets the phases of the non-zero lines of a power-of-two spectrum (zero frequency at
    // index 0) by the plan; RANDOM leaves them as they are.
    static void apply(int plan, lib_iq_data_arr_t& lines);
    // Peak power over mean power of x, in dB.
    static double crest_db(const lib_iq_data_arr_t& x);

private:
    static void _low_crest(lib_iq_data_arr_t& lines, const std::vector<size_t>& bins);
};
