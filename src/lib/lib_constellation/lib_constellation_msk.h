#pragma once
// Minimum-shift keying: two frequencies, held for a whole symbol.

#include "lib_constellation_fsk.h"

class lib_constellation_msk_t : public lib_constellation_fsk_t {
public:
    explicit lib_constellation_msk_t(uint32_t constellation_type = 25);

    // Each value is held for the whole symbol instead of an impulse.
    bool check_sampling(uint32_t ratio) const override;
    void read_sampled(const lib_iq_data_arr_t& values, uint32_t ratio, size_t j, size_t count,
                      lib_cplx_t* dst) const override;
};
