#pragma once
// The APSK and QAM modulation family (ASK, PR-ASK, PSK and its variants, APSK, QAM).

#include "lib_types.h"

class lib_modulation_apsk_qam_t {
public:
    // Default map of a library constellation type 0..23 (empty for any other type).
    static lib_constellation_map_t generate_default_constellation_map(int type, bool gray);
};
