#pragma once
// The CCDF curve's bin of a power ratio to the mean: k when the ratio is k to k + 1 steps of
// STEP_DB above the mean (by a single-precision logarithm, which is ample for such steps),
// -1 below the mean; never falling as the ratio rises. bin() gives exact()'s very value
// without a logarithm: a table over short runs of single-precision values (at most one bin
// edge in each) holds each run's bin and where its next bin starts, found once from exact().

#include <cstdint>
#include <cstring>
#include <vector>

#include "lib_types.h"

class lib_ccdf_bins_t {
public:
    static constexpr double STEP_DB = 0.05;

    static long exact(double ratio);
    static long bin(double ratio) { return _bin(_table(), ratio); }
    // Samples a bin of power ratio to the mean, from the mean up.
    static std::vector<size_t> count(const lib_iq_data_arr_t& samples, double mean);

private:
    struct run_t {
        long first;  // the bin of the run's lowest value
        float next;  // the lowest value of the run in the next bin (infinity: none)
    };
    // Runs of 2^RUN_BITS single-precision values: 0.034 dB at most, under one step.
    static constexpr int RUN_BITS = 16;
    // Ratios below 2^OCTAVES (about 72 dB) have a run; others take exact().
    static constexpr int OCTAVES = 24;

    static const std::vector<run_t>& _table();
    static long _bin(const std::vector<run_t>& t, double ratio)
    {
        if (ratio >= static_cast<double>(1u << OCTAVES))
            return exact(ratio);
        // Without branches on the ratio (they would fail half the time): values up to the
        // mean take run 0 and then -1 when below it (a constant envelope's rounding counts
        // as the mean: in run 0, bin 0).
        const float f = static_cast<float>(ratio);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        size_t i = bits > ONE_BITS ? (bits - ONE_BITS) >> RUN_BITS : 0;
        i = i < t.size() ? i : t.size() - 1;  // NaN and negative values: bin -1 below
        const long k = t[i].first + (f >= t[i].next ? 1 : 0);
        return ratio >= AT_MEAN ? k : -1;
    }
    static constexpr uint32_t ONE_BITS = 0x3f800000u;  // 1.0f
    // Levels within rounding of the mean count as the mean (a constant envelope is 100 % at 0 dB).
    static constexpr double AT_MEAN = 1.0 - 1e-12;
};
