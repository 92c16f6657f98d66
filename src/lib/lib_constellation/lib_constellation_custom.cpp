/*
 * Maps symbols through a map supplied by the user, and checks that map again before each use.
 */
#include "lib_constellation_custom.h"

#include "lib_report.h"
#include "plib_type_table.h"

// The counts stay at the base's initial 2 and 1 until a whole map is set.
lib_constellation_custom_t::lib_constellation_custom_t(uint32_t constellation_type)
    : lib_constellation_base_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::CUSTOM);
}

void lib_constellation_custom_t::_update_symbol_number_by_type()
{
    // The point count comes from the user's map, not from the type.
}

bool lib_constellation_custom_t::generate_default_constellation()
{
    return true;  // the user's map stays
}

void lib_constellation_custom_t::get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out)
{
    // Needed although whole maps are checked when set: the overloads that replace points do not
    // check for duplicates, so a later change can make two points equal.
    if (check_constellation_map_validity(m_map) != 0) {
        lib_report_t::line("lib_constellation_custom_t::get_symbol_iq_data",
                           "Try to generate IQ signal with illegal custom constellation!");
        out.clear();
        return;
    }
    lib_constellation_base_t::get_symbol_iq_data(symbols, out);
}
