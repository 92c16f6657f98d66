#pragma once
// Phase-shift keying: BPSK, QPSK, 8PSK, 16PSK; also the map source of the PSK variants.

#include "lib_constellation_base.h"

class lib_constellation_psk_t : public lib_constellation_base_t {
public:
    explicit lib_constellation_psk_t(uint32_t constellation_type = 2);

    bool generate_default_constellation() override;
    // BPSK and QPSK have fixed layouts; larger M go counter-clockwise from 0 degrees.
    static bool generate_default_psk_constellation(uint32_t m, lib_constellation_map_t& map, bool gray);
};
