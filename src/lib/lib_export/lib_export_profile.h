#pragma once
// What one class of instrument takes as a waveform: the sample word and its coding, the
// byte order and layout, the lengths it accepts and what is done when a design does not
// fit, and the headroom. Read from a profile file by the view model; no I/O here.

#include <cstdint>
#include <string>
#include <vector>

struct lib_export_profile_t {
    enum class word_t { INT16, INT8, FLOAT32 };
    // symmetric: round(x * full scale), clipped to +-full scale; native: today's file coding
    // (round(32768 x) - 1), only with int16 and no shift.
    enum class coding_t { SYMMETRIC, NATIVE };
    enum class layout_t { INTERLEAVED, I_THEN_Q, REAL_ONLY };
    // repeat: the fewest whole repetitions of the design that fit; pad: idle samples up to
    // the next fit (only after a guard interval long enough); error: the design must fit.
    enum class length_policy_t { REPEAT, PAD, ERROR };

    std::string name;
    word_t word = word_t::INT16;
    int dac_bits = 16;  // 8..16
    int shift = 0;  // left shift of the code in its word, 0..8
    int32_t full_scale = 32767;
    coding_t coding = coding_t::SYMMETRIC;
    bool big_endian = false;
    layout_t layout = layout_t::INTERLEAVED;
    uint32_t granularity = 1;  // 1..512
    uint32_t minimum = 1;  // 1..65536
    uint64_t maximum = 0;  // 0: no maximum
    length_policy_t policy = length_policy_t::REPEAT;
    double headroom_db = 0.0;  // 0..20: the peak backed off by it

    // Where the design's four marker channels go: nowhere (a design with markers is then
    // refused), a byte file beside the waveform (one byte a sample, marker m in bit m), the
    // low bits of the words the shift leaves free, columns (CSV) or a variable (MAT), or
    // SigMF annotations.
    enum class marker_storage_t { NONE, BYTE_FILE, LOW_BITS, COLUMNS, ANNOTATIONS };
    struct marker_bit_t {
        int marker = 0;  // 0..3
        int word = 0;  // 0: I, 1: Q
        int bit = 0;  // below the shift
    };
    marker_storage_t markers = marker_storage_t::NONE;
    std::vector<marker_bit_t> marker_bits;  // low bits only
};
