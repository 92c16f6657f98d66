#pragma once
// Amplitude and phase-shift keying on concentric rings.

#include "lib_constellation_base.h"

class lib_constellation_apsk_t : public lib_constellation_base_t {
public:
    explicit lib_constellation_apsk_t(uint32_t constellation_type = 13);

    bool generate_default_constellation() override;
    // 16APSK (4+12) and 32APSK (4+12+16) rings.
    static bool generate_default_apsk_constellation(uint32_t m, lib_constellation_map_t& map, bool gray);
};
