#pragma once
// I and Q eye diagrams as density images: every trace of two symbol periods (from half a
// symbol before an instant to half a symbol after the next) is drawn into a grid of
// counts, so the cost grows with the samples, not with the number of traces.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib_types.h"

struct lib_eye_diagram_t {
    uint32_t width = 0;   // columns across the two symbol periods
    uint32_t height = 0;  // rows from v_max (row 0) down to v_min
    double v_min = 0.0;   // the vertical range, shared by I and Q
    double v_max = 0.0;
    uint32_t samples_per_symbol = 0;
    std::vector<uint32_t> i_counts;  // width * height, row by row
    std::vector<uint32_t> q_counts;

    bool empty() const { return width == 0 || height == 0; }

    static constexpr uint32_t MAX_WIDTH = 384;
    static constexpr uint32_t HEIGHT = 192;
    // Column steps drawn per channel at most: long waveforms get fewer columns per sample.
    static constexpr size_t STEP_BUDGET = 12000000;

    // The eye of a cyclic waveform with symbol k at sample k * samples_per_symbol; empty for
    // fewer than two symbols' samples, a silent or a non-finite waveform.
    static lib_eye_diagram_t compute(const lib_iq_data_arr_t& samples, uint32_t samples_per_symbol);
};
