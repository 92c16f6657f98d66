#pragma once
// Offset QPSK: the QPSK points with the quadrature part delayed by half a symbol.

#include "lib_constellation_psk.h"

class lib_constellation_oqpsk_t : public lib_constellation_psk_t {
public:
    explicit lib_constellation_oqpsk_t(uint32_t constellation_type = 4);

    // I enters at the symbol instant, Q half a symbol later.
    void get_sampled_iq_data(const lib_iq_data_arr_t& points, uint32_t ratio,
                             lib_iq_data_arr_t& out) override;
};
