/*
 * Builds a two-point constellation on the real axis and maps symbols to it with a sign that flips
 * at every position.
 */
#include "lib_constellation_pr_ask.h"

#include "lib_report.h"
#include "plib_type_table.h"

namespace {
const char* const WHERE = "lib_constellation_pr_ask_t::generate_default_pr_ask_constellation";
}

lib_constellation_pr_ask_t::lib_constellation_pr_ask_t(uint32_t constellation_type)
    : lib_constellation_base_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::PR_ASK);
    _update_symbol_number_by_type();
}

bool lib_constellation_pr_ask_t::generate_default_constellation()
{
    m_map.clear();
    return generate_default_pr_ask_constellation(m_symbolNumber, m_map, m_grayEnable, DEPTH);
}

void lib_constellation_pr_ask_t::get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out)
{
    // The flag turns on the alternating sign; scaling and the handling of missing symbols are the
    // base's.
    _map_symbols_scaled(symbols, out, true);
}

bool lib_constellation_pr_ask_t::generate_default_pr_ask_constellation(uint32_t m, lib_constellation_map_t& map,
                                                                       bool use_gray, double depth)
{
    map.clear();
    if (m != 2) {
        lib_report_t::line(WHERE, "Illegal Constellation Point!");
        return false;
    }
    // This and the depth check below only report; the map is still built, with keys 0 and 1.
    if (use_gray)
        lib_report_t::line(WHERE, "PR-ASK with Gray Code is NOT supported!");
    // The small tolerance lets a depth that rounding has pushed just past 0 or 1 through without a
    // report.
    if (depth < -1e-12 || depth - 1.0 > 1e-12)
        lib_report_t::line(WHERE, "Illegal modulation depth!");
    // A depth of 0.5 gives 0.5 and 1, which normalise to about 0.632 and 1.265. A depth of 1 puts
    // symbol 0 at the origin.
    map[0] = lib_cplx_t(1.0 - depth, 0.0);
    map[1] = lib_cplx_t(1.0, 0.0);
    normalize(map);
    return true;
}
