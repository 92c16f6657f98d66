#pragma once
// The APSK and QAM family: ASK, PR-ASK, PSK, OQPSK, differential PSK, APSK and QAM.
// Half Sine is allowed only with OQPSK, and OQPSK never keeps an odd oversampling ratio.

#include "lib_constellation_apsk.h"
#include "lib_constellation_ask.h"
#include "lib_constellation_dpsk.h"
#include "lib_constellation_hdpsk.h"
#include "lib_constellation_oqpsk.h"
#include "lib_constellation_pr_ask.h"
#include "lib_constellation_psk.h"
#include "lib_constellation_qam.h"
#include "lib_modulation_base.h"

class lib_modulation_apsk_qam_t : public lib_modulation_base_t {
public:
    lib_modulation_apsk_qam_t();

    bool set_constellation_type(int32_t type) override;
    bool set_filter_type(int32_t type) override;
    bool set_oversampling_ratio(uint32_t ratio) override;

    // Default map of a library constellation type 0..23 (empty for any other type).
    static lib_constellation_map_t generate_default_constellation_map(int type, bool gray);

private:
    void _apply_oqpsk_rule();

    lib_constellation_ask_t m_ask{0};
    lib_constellation_pr_ask_t m_prAsk{1};
    lib_constellation_psk_t m_psk{2};
    lib_constellation_oqpsk_t m_oqpsk{4};
    lib_constellation_dpsk_t m_dpsk{7};
    lib_constellation_hdpsk_t m_hdpsk{9};
    lib_constellation_apsk_t m_apsk{13};
    lib_constellation_qam_t m_qam{16};

protected:
    void _set_constellation_inst() override;
};
