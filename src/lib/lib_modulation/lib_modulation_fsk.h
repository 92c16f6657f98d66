#pragma once
// The frequency-shift family: 2FSK to 16FSK and MSK. Symbols become normalised frequency
// values that are filtered and integrated into a constant-envelope phase.

#include "lib_constellation_fsk.h"
#include "lib_constellation_msk.h"
#include "lib_modulation_base.h"

class lib_modulation_fsk_t : public lib_modulation_base_t {
public:
    lib_modulation_fsk_t();

    bool set_constellation_type(int32_t type) override;
    bool set_gray_code_enable(bool enable) override;
    bool set_filter_type(int32_t type) override;
    void generate() override;
    void _set_constellation_inst() override;

    // Integrates the filtered frequency values x into the output (unit circle times full scale).
    void _integrate_phase(const lib_iq_data_arr_t& x, uint32_t ratio_factor);

private:
    bool _is_msk() const;

    lib_constellation_fsk_t m_fsk{24};
    lib_constellation_msk_t m_msk{25};
    lib_iq_data_arr_t m_frequency;  // reused between waveforms
};
