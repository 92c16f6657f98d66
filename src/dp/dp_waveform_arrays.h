#pragma once
// One result's samples and spectrum on their way from the worker to the window: the
// worker's own arrays, moved in, so that the queued signal copies two pointers instead of
// two arrays (102 MB of fresh pages for the largest waveform). The receiver takes them over.

#include <QMetaType>
#include <memory>

#include "lib_types.h"

struct dp_waveform_arrays_t {
    std::shared_ptr<lib_iq_data_arr_t> iq = std::make_shared<lib_iq_data_arr_t>();
    std::shared_ptr<lib_iq_data_arr_t> spectrum = std::make_shared<lib_iq_data_arr_t>();
};

Q_DECLARE_METATYPE(dp_waveform_arrays_t)
