/*
 * Builds amplitude-only constellations: equally spaced positive levels, normalised together, with
 * the point count taken from the constellation type.
 */
#include "lib_constellation_ask.h"

#include "lib_common.h"
#include "lib_report.h"
#include "plib_type_table.h"

lib_constellation_ask_t::lib_constellation_ask_t(uint32_t constellation_type)
    : lib_constellation_base_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::ASK);
    _update_symbol_number_by_type();
}

bool lib_constellation_ask_t::generate_default_constellation()
{
    m_map.clear();
    return generate_default_ask_constellation(m_symbolNumber, m_map, m_grayEnable);
}

bool lib_constellation_ask_t::generate_default_ask_constellation(uint32_t m, lib_constellation_map_t& map,
                                                                 bool use_gray)
{
    // Cleared before the check, so a refused count leaves an empty map.
    map.clear();
    if (!lib_common_t::is_power_of_two(m)) {
        lib_report_t::line("lib_constellation_ask_t::generate_default_ask_constellation",
                           "Illegal Constellation Point!");
        return false;
    }
    // For m = 4 the levels 1, 2, 3, 4 have an RMS of about 2.739 and become 0.365, 0.730, 1.095
    // and 1.461. With Gray keys, level 3 gets key 3 and level 4 gets key 2.
    for (uint32_t i = 0; i < m; ++i)
        map[use_gray ? gray(i) : i] = lib_cplx_t(i + 1.0, 0.0);
    normalize(map);
    return true;
}
