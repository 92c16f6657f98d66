#pragma once
// Amplitude-shift keying: points on the positive real axis.

#include "lib_constellation_base.h"

class lib_constellation_ask_t : public lib_constellation_base_t {
public:
    explicit lib_constellation_ask_t(uint32_t constellation_type = 0);

    bool generate_default_constellation() override;
    // Points (i+1, 0), keyed i or gray(i); M must be a power of two.
    static bool generate_default_ask_constellation(uint32_t m, lib_constellation_map_t& map, bool gray);
};
