/*
 * Turns symbols into points on the unit circle by adding up phase steps, with one routine for the
 * plain and the shifted variant.
 */
#include "lib_constellation_dpsk.h"

#include <cmath>

#include "lib_common.h"
#include "lib_report.h"
#include "plib_type_table.h"

lib_constellation_dpsk_t::lib_constellation_dpsk_t(uint32_t constellation_type)
    : lib_constellation_psk_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::DPSK);
    _update_symbol_number_by_type();
}

void lib_constellation_dpsk_t::get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out)
{
    accumulate_phase(m_map, m_symbolNumber, symbols, false, out);
}

// Only the first symbol is looked up, and only the phase of its point is used, not its magnitude.
// Later symbols enter as numbers, so they are not checked against the map.
void lib_constellation_dpsk_t::accumulate_phase(const lib_constellation_map_t& map, uint32_t m,
                                                const lib_symbol_arr_t& symbols, bool shifted,
                                                lib_iq_data_arr_t& out)
{
    out.clear();
    if (symbols.empty()) {
        lib_report_t::line("lib_constellation_dpsk_t::get_symbol_iq_data", "Symbol array is empty!");
        return;
    }
    auto first = map.find(symbols[0]);
    if (first == map.end()) {
        _report_missing_symbol_coloured();
        return;
    }
    out.reserve(symbols.size());
    double phi = lib_common_t::get_cplx_phase(first->second);
    out.emplace_back(std::cos(phi), std::sin(phi));
    for (size_t i = 1; i < symbols.size(); ++i) {
        const double s = symbols[i];
        // With m = 4, symbol 1 advances the phase by pi/2, or by 3*pi/4 when shifted. The shifted
        // step is never zero: symbol 0 still moves by pi/4. The sum is left unwrapped, as sine and
        // cosine are periodic.
        phi += shifted ? (2.0 * s + 1.0) * M_PI / m : (2.0 * s) * M_PI / m;
        out.emplace_back(std::cos(phi), std::sin(phi));
    }
}
