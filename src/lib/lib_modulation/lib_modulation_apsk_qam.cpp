/*
 * Selects one of eight constellation objects by type and keeps two rules that depend on the
 * choice: OQPSK gets an even oversampling ratio, and the half-sine filter is accepted for OQPSK
 * alone. The ratio rule runs after a type change and after a ratio change, so either may come
 * first. Default maps are built apart from this selection, from the type table.
 */
#include "lib_modulation_apsk_qam.h"

#include "lib_common.h"
#include "lib_constellation_apsk.h"
#include "lib_constellation_ask.h"
#include "lib_constellation_pr_ask.h"
#include "lib_constellation_psk.h"
#include "lib_constellation_qam.h"
#include "lib_report.h"
#include "plib_type_table.h"

lib_modulation_apsk_qam_t::lib_modulation_apsk_qam_t() : lib_modulation_base_t(LIB_MODULATOR_APSK_QAM)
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
    // Runs after the selection because the rule reads the type now in force.
    _apply_oqpsk_rule();
    return true;
}

void lib_modulation_apsk_qam_t::_apply_oqpsk_rule()
{
    // An odd ratio goes up by one, 5 to 6. The setter calls back into this method, and the even
    // ratio then stored ends the recursion.
    if (static_cast<int32_t>(get_constellation_type()) == LIB_CONST_OQPSK && m_oversamplingRatio % 2 != 0)
        set_oversampling_ratio(m_oversamplingRatio + 1);
}

bool lib_modulation_apsk_qam_t::set_filter_type(int32_t type)
{
    // Tested against the constellation selected now, so OQPSK has to be set before its half-sine
    // filter.
    if (type == PLIB_FILTER_HALF_SINE && static_cast<int32_t>(get_constellation_type()) != LIB_CONST_OQPSK) {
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
    // Under OQPSK the stored ratio may now be one above the requested one, though the call returns
    // true.
    _apply_oqpsk_rule();
    return true;
}

lib_constellation_map_t lib_modulation_apsk_qam_t::generate_default_constellation_map(int type, bool gray)
{
    lib_constellation_map_t map;
    // Half-step differential types double this count: m = 4 gives a map of 8 phases.
    const uint32_t m = static_cast<uint32_t>(lib_common_t::get_constellation_point(type));
    const plib_constellation_row_t* row = plib_type_table_t::library_constellation(type);
    // A type without a table row becomes NONE, reaches the default case and returns an empty map.
    switch (row == nullptr ? plib_layout_t::NONE : row->layout) {
    case plib_layout_t::ASK: lib_constellation_ask_t::generate_default_ask_constellation(m, map, gray); break;
    case plib_layout_t::PR_ASK:
        lib_constellation_pr_ask_t::generate_default_pr_ask_constellation(m, map, gray,
                                                                          lib_constellation_pr_ask_t::DEPTH);
        break;
    case plib_layout_t::PSK:
    case plib_layout_t::OQPSK:
    case plib_layout_t::DPSK: lib_constellation_psk_t::generate_default_psk_constellation(m, map, gray); break;
    // The half-step differential types move on a circle of twice as many phases.
    case plib_layout_t::HALF_DPSK: lib_constellation_psk_t::generate_default_psk_constellation(2 * m, map, gray); break;
    case plib_layout_t::APSK: lib_constellation_apsk_t::generate_default_apsk_constellation(m, map, gray); break;
    case plib_layout_t::QAM: lib_constellation_qam_t::generate_default_qam_constellation(m, map, gray); break;
    default: break;
    }
    return map;
}
