#pragma once
// Offset QPSK: the QPSK points with the quadrature part delayed by half a symbol.

#include "lib_constellation_psk.h"

class lib_constellation_oqpsk_t : public lib_constellation_psk_t {
public:
    explicit lib_constellation_oqpsk_t(uint32_t constellation_type = 4);

    // I enters at the symbol instant, Q half a symbol later.
    bool check_sampling(uint32_t ratio) const override;
    void read_sampled(const lib_iq_data_arr_t& points, uint32_t ratio, size_t j, size_t count,
                      lib_cplx_t* dst) const override;
};
