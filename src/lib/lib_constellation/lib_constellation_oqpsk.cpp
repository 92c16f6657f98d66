#include "lib_constellation_oqpsk.h"

#include "lib_memory.h"
#include "lib_report.h"
#include "plib_type_table.h"

lib_constellation_oqpsk_t::lib_constellation_oqpsk_t(uint32_t constellation_type)
    : lib_constellation_psk_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::OQPSK);
    _update_symbol_number_by_type();
}

void lib_constellation_oqpsk_t::get_sampled_iq_data(const lib_iq_data_arr_t& points, uint32_t ratio,
                                                    lib_iq_data_arr_t& out)
{
    out.clear();
    if (ratio == 0 || ratio % 2 != 0) {
        lib_report_t::line("lib_constellation_oqpsk_t::get_sampled_iq_data",
                           "Oversampling Ratio must be positive and even! But current value = " +
                               std::to_string(ratio));
        return;
    }
    lib_memory_t::reserve(out, points.size() * ratio);
    out.assign(points.size() * ratio, lib_cplx_t(0.0, 0.0));
    for (size_t k = 0; k < points.size(); ++k) {
        out[k * ratio] = lib_cplx_t(points[k].real(), 0.0);
        out[k * ratio + ratio / 2] = lib_cplx_t(0.0, points[k].imag());
    }
}
