#include "lib_modulation_apsk_qam.h"

#include "lib_common.h"
#include "lib_constellation_apsk.h"
#include "lib_constellation_ask.h"
#include "lib_constellation_pr_ask.h"
#include "lib_constellation_psk.h"
#include "lib_constellation_qam.h"
#include "lib_report.h"

namespace {
constexpr int32_t OQPSK = 4;
constexpr int32_t HALF_SINE = 4;
}  // namespace

lib_modulation_apsk_qam_t::lib_modulation_apsk_qam_t() : lib_modulation_base_t(0)
{
    _set_constellation_inst();
}

void lib_modulation_apsk_qam_t::_set_constellation_inst()
{
    m_constellation = &m_ask;
}

bool lib_modulation_apsk_qam_t::set_constellation_type(int32_t type)
{
    _switch_constellation({&m_ask, &m_prAsk, &m_psk, &m_oqpsk, &m_dpsk, &m_hdpsk, &m_apsk, &m_qam}, type);
    if (!_select_type_on_current(type))
        return false;
    _apply_oqpsk_rule();
    return true;
}

void lib_modulation_apsk_qam_t::_apply_oqpsk_rule()
{
    if (static_cast<int32_t>(get_constellation_type()) == OQPSK && m_oversamplingRatio % 2 != 0)
        set_oversampling_ratio(m_oversamplingRatio + 1);
}

bool lib_modulation_apsk_qam_t::set_filter_type(int32_t type)
{
    if (type == HALF_SINE && static_cast<int32_t>(get_constellation_type()) != OQPSK) {
        lib_report_t::line("lib_modulation_apsk_qam_t::set_filter_type",
                           "Current modulation type DON'T support half-sine filter!");
        return false;
    }
    return lib_modulation_base_t::set_filter_type(type);
}

bool lib_modulation_apsk_qam_t::set_oversampling_ratio(uint32_t ratio)
{
    if (!lib_modulation_base_t::set_oversampling_ratio(ratio))
        return false;
    _apply_oqpsk_rule();
    return true;
}

lib_constellation_map_t lib_modulation_apsk_qam_t::generate_default_constellation_map(int type, bool gray)
{
    lib_constellation_map_t map;
    const uint32_t m = static_cast<uint32_t>(lib_common_t::get_constellation_point(type));
    switch (type) {
    case 0: lib_constellation_ask_t::generate_default_ask_constellation(m, map, gray); break;
    case 1:
        lib_constellation_pr_ask_t::generate_default_pr_ask_constellation(m, map, gray,
                                                                          lib_constellation_pr_ask_t::DEPTH);
        break;
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 12:
        lib_constellation_psk_t::generate_default_psk_constellation(m, map, gray);
        break;
    case 9: case 11: lib_constellation_psk_t::generate_default_psk_constellation(2 * m, map, gray); break;
    case 13: case 14: lib_constellation_apsk_t::generate_default_apsk_constellation(m, map, gray); break;
    case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23:
        lib_constellation_qam_t::generate_default_qam_constellation(m, map, gray);
        break;
    default: break;
    }
    return map;
}
