/*
 * Maps symbols to frequency values stored as the real parts of the points. The default values are
 * evenly spaced around zero and scaled by their maximum, and the lookup passes them on unscaled so
 * that they keep their meaning as frequencies.
 */
#include "lib_constellation_fsk.h"

#include "lib_common.h"
#include "lib_report.h"
#include "plib_type_table.h"

lib_constellation_fsk_t::lib_constellation_fsk_t(uint32_t constellation_type)
    : lib_constellation_base_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::FSK);
    _update_symbol_number_by_type();
}

bool lib_constellation_fsk_t::generate_default_constellation()
{
    m_map.clear();
    return generate_default_fsk_constellation(m_symbolNumber, m_map, m_grayEnable);
}

void lib_constellation_fsk_t::get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out)
{
    out.clear();
    out.reserve(symbols.size());
    for (uint32_t s : symbols) {
        auto it = m_map.find(s);
        // Values found before the missing symbol stay in out, so the result is shorter than the
        // input.
        if (it == m_map.end()) {
            _report_missing_symbol_coloured();
            return;
        }
        out.push_back(it->second);
    }
}

bool lib_constellation_fsk_t::generate_default_fsk_constellation(uint32_t m, lib_constellation_map_t& map,
                                                                 bool use_gray)
{
    map.clear();
    if (!lib_common_t::is_power_of_two(m)) {
        lib_report_t::line("lib_constellation_ask_t::generate_default_fsk_constellation",
                           "Illegal Constellation Point!");
        return false;
    }
    // The first half of the indices rises from -c, the second half falls from +c. For m = 4, c is
    // 1.5 and keys 0 to 3 without Gray get -1.5, -0.5, 1.5, 0.5, which become -1, -1/3, 1, 1/3.
    const double c = (m - 1) / 2.0;
    const uint32_t h = m / 2;
    for (uint32_t i = 0; i < h; ++i)
        map[use_gray ? gray(i) : i] = lib_cplx_t(i - c, 0.0);
    for (uint32_t i = 0; i < h; ++i)
        map[use_gray ? gray(h + i) : h + i] = lib_cplx_t(c - i, 0.0);
    normalize_to_max(map);
    return true;
}
