#pragma once
// An endless PN bit stream from a Fibonacci register x^n + x^k + 1 (PN7 7,6; PN9 9,5;
// PN15 15,14; PN23 23,18; PRBS31 31,28), started from all ones. The state carries on from
// one call to the next, so a field's bits can continue across frames.

#include <cstdint>

#include "lib_frame_config.h"

class lib_pn_stream_t {
public:
    explicit lib_pn_stream_t(lib_bit_source_t source = lib_bit_source_t::PN9);
    void restart();
    uint8_t next();

private:
    int m_order = 9;
    int m_tap = 5;
    uint32_t m_state = 0;
};
