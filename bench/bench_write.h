#pragma once
// The `write` stage: the waveform file as Export writes it (header and 16-bit samples).

#include <string>

#include "lib_types.h"

class bench_write_t {
public:
    // Returns false when the build has no file layer (no Qt) or the write failed.
    static bool write_waveform(const lib_iq_data_arr_t& iq, const std::string& path);
};
