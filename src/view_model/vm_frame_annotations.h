#pragma once
// The SigMF annotations of a structured design: one per slot, burst and field of every
// repetition of the loop, and one per marker interval, with the signal extension's
// modulation details on each burst.

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>
#include <vector>

#include "lib_frame_config.h"

class vm_main_t;

class vm_frame_annotations_t {
public:
    // The design's layout (null when continuous) over `repetitions` loops; `markers` are
    // the intervals' source (the design's own, or an export's).
    static QJsonArray of_design(const vm_main_t& vm, uint32_t repetitions, const std::vector<uint8_t>& markers);
    static QJsonArray of_markers(const std::vector<uint8_t>& markers, uint32_t repetitions,
                                 const lib_frame_layout_t* layout);
    // The signal extension's detail of the design's modulation.
    static QJsonObject signal_detail(const vm_main_t& vm);
    // Sorted by start, as readers expect.
    static void sort(QJsonArray& annotations);
};
