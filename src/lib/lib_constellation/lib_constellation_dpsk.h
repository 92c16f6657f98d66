#pragma once
// Differential PSK: the information is in the phase change between symbols.

#include "lib_constellation_psk.h"

class lib_constellation_dpsk_t : public lib_constellation_psk_t {
public:
    explicit lib_constellation_dpsk_t(uint32_t constellation_type = 7);

    // Phase advances by 2*pi*s/M per symbol; the map only fixes the first phase.
    void get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out) override;

    // Shared with the shifted variants: first phase from the map point of the first symbol,
    // then per symbol 2*pi*s/M (or (2s+1)*pi/M when shifted); points on the unit circle.
    static void accumulate_phase(const lib_constellation_map_t& map, uint32_t m,
                                 const lib_symbol_arr_t& symbols, bool shifted,
                                 lib_iq_data_arr_t& out);
};
