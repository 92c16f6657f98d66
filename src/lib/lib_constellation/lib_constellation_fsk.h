#pragma once
// Frequency-shift keying: symbols map to normalised frequency values.

#include "lib_constellation_base.h"

class lib_constellation_fsk_t : public lib_constellation_base_t {
public:
    explicit lib_constellation_fsk_t(uint32_t constellation_type = 24);

    bool generate_default_constellation() override;
    // Plain lookup of the normalised frequency value, without scaling.
    void get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out) override;
    // Frequency values in [-1, 1] on the real axis.
    static bool generate_default_fsk_constellation(uint32_t m, lib_constellation_map_t& map, bool gray);
};
