#pragma once
// The frequency-shift family: 2FSK to 16FSK and MSK. Symbols become normalised frequency
// values that are shaped and integrated into a constant-envelope phase, so that a run of
// equal symbols sits at the tone the table gives (value times the deviation):
// - no filter: each value held for its whole symbol (continuous-phase FSK);
// - Gaussian: the held values smoothed (GFSK; MSK works the same way);
// - Raised Cosine and Root Cosine: one impulse per symbol through taps of unit sum, a
//   frequency pulse of unit area (a Raised Cosine one is exact at every symbol centre).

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
    // At most fs/(2(N-1)) for N samples: the folded phase advance spread over the loop.
    double seam_offset_hz() const override { return m_seamOffsetHz; }

private:
    bool _is_msk() const;
    // Each symbol's frequency value held for its whole symbol, smoothed by the filter when
    // `shaped` (one sample per output sample: integrate with the full oversampling).
    void _generate_held(lib_iq_data_arr_t& out, bool shaped);
    // Symbol impulses through the filter's taps scaled to unit sum (integrate per symbol).
    void _generate_unit_area(lib_iq_data_arr_t& out);

    lib_constellation_fsk_t m_fsk{LIB_CONST_2FSK};
    lib_constellation_msk_t m_msk{LIB_CONST_MSK};
    lib_iq_data_arr_t m_frequency;  // reused between waveforms
    double m_seamOffsetHz = 0.0;

private:
    // Integrates the filtered frequency values x into the output (unit circle times full scale).
    void _integrate_phase(const lib_iq_data_arr_t& x, uint32_t ratio_factor);

protected:
    void _set_constellation_inst() override;
    void _frame_design(lib_frame_design_t& d) override;
};
