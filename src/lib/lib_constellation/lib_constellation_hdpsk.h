#pragma once
// pi/4- and pi/8-shifted differential PSK.

#include "lib_constellation_psk.h"

class lib_constellation_hdpsk_t : public lib_constellation_psk_t {
public:
    explicit lib_constellation_hdpsk_t(uint32_t constellation_type = 9);

    bool generate_default_constellation() override;
    // Phase advances by (2s+1)*pi/M, alternating between two interleaved PSK sets.
    void get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out) override;

protected:
    void _update_symbol_number_by_map() override;
};
