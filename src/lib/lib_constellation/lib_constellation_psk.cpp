/*
 * Maps symbol numbers to points on a circle; the instance method passes its symbol count and Gray
 * flag to the static generator, which needs no object.
 */
#include "lib_constellation_psk.h"

#include <cmath>

#include "lib_common.h"
#include "lib_report.h"
#include "plib_type_table.h"

lib_constellation_psk_t::lib_constellation_psk_t(uint32_t constellation_type)
    : lib_constellation_base_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::PSK);
    _update_symbol_number_by_type();
}

bool lib_constellation_psk_t::generate_default_constellation()
{
    m_map.clear();
    return generate_default_psk_constellation(m_symbolNumber, m_map, m_grayEnable);
}

bool lib_constellation_psk_t::generate_default_psk_constellation(uint32_t m, lib_constellation_map_t& map,
                                                                 bool use_gray)
{
    map.clear();
    // The map is already cleared, so a rejected count leaves it empty.
    if (!lib_common_t::is_power_of_two(m)) {
        lib_report_t::line("lib_constellation_psk_t::generate_default_psk_constellation",
                           "Illegal Constellation Point!");
        return false;
    }
    if (m == 2) {
        map[0] = {-1.0, 0.0};
        map[1] = {1.0, 0.0};
    } else if (m == 4) {
        // Already Gray-coded: the high bit picks the sign of Q, the low bit that of I.
        map[0] = {-1.0, 1.0};
        map[1] = {1.0, 1.0};
        map[2] = {-1.0, -1.0};
        map[3] = {1.0, -1.0};
    } else {
        for (uint32_t i = 0; i < m; ++i) {
            const double phi = 2.0 * M_PI * i / m;
            // Position sets the angle, the key only labels it: of 8 points, i = 2 sits at 90
            // degrees, under key 3 with Gray coding.
            map[use_gray ? gray(i) : i] = lib_cplx_t(std::cos(phi), std::sin(phi));
        }
    }
    // Before this call the four-point corners lie at radius 1.41, the other layouts at 1.
    normalize(map);
    return true;
}
