/*
 * Handles shifted differential PSK, whose map holds twice as many points as there are symbols.
 */
#include "lib_constellation_hdpsk.h"

#include "lib_constellation_dpsk.h"
#include "plib_type_table.h"

lib_constellation_hdpsk_t::lib_constellation_hdpsk_t(uint32_t constellation_type)
    : lib_constellation_psk_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::HALF_DPSK);
    _update_symbol_number_by_type();
}

bool lib_constellation_hdpsk_t::generate_default_constellation()
{
    // Two interleaved M-point sets: the 2M-point PSK circle.
    m_map.clear();
    return generate_default_psk_constellation(2 * m_symbolNumber, m_map, m_grayEnable);
}

// Without the halving, a map of 8 points would count as 8 symbols and 3 bits instead of 4 and 2,
// and the phase steps, which divide by the symbol number, would be wrong.
void lib_constellation_hdpsk_t::_update_symbol_number_by_map()
{
    _set_symbol_number(static_cast<uint32_t>(m_map.size() / 2));
}

void lib_constellation_hdpsk_t::get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out)
{
    lib_constellation_dpsk_t::accumulate_phase(m_map, m_symbolNumber, symbols, true, out);
}
