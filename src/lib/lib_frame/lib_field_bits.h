#pragma once
// The bit source of one field across the bursts of a loop: the design's own stream, a PN
// register, a pattern read as a cycle, or constant bits. Keeps its place from one burst to
// the next, and starts again where the frame or a slot says.

#include <cstdint>
#include <memory>

#include "lib_frame_config.h"
#include "lib_pn_stream.h"

class lib_field_bits_t {
public:
    // design: the design's bits, read as a cycle (used by DESIGN only).
    lib_field_bits_t(const lib_field_config_t& f, const lib_bit_arr_t* design);
    void restart();
    // Writes count bits into out.
    void take(uint8_t* out, size_t count);

private:
    lib_bit_source_t m_source;
    const lib_bit_arr_t* m_cycle;  // DESIGN or PATTERN
    size_t m_at = 0;
    lib_pn_stream_t m_pn;
};
