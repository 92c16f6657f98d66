#include "lib_constellation_msk.h"

#include "lib_memory.h"
#include "lib_report.h"
#include "plib_type_table.h"

lib_constellation_msk_t::lib_constellation_msk_t(uint32_t constellation_type)
    : lib_constellation_fsk_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::MSK);
    _update_symbol_number_by_type();
}

void lib_constellation_msk_t::get_sampled_iq_data(const lib_iq_data_arr_t& values, uint32_t ratio,
                                                  lib_iq_data_arr_t& out)
{
    out.clear();
    if (ratio == 0) {
        lib_report_t::line("lib_constellation_msk_t::get_sampled_iq_data",
                           "Oversample Rate must be positive!");
        return;
    }
    lib_memory_t::reserve(out, values.size() * ratio);
    for (const auto& v : values)
        out.insert(out.end(), ratio, v);
}
