/*
 * Oversamples points with the real and imaginary parts placed half a symbol apart.
 */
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

bool lib_constellation_oqpsk_t::check_sampling(uint32_t ratio) const
{
    // Half a symbol must be a whole number of samples: at ratio 5 the delay would be 2.5. Zero is
    // tested apart because 0 % 2 is also 0.
    if (ratio == 0 || ratio % 2 != 0) {
        lib_report_t::line("lib_constellation_oqpsk_t::get_sampled_iq_data",
                           "Oversampling Ratio must be positive and even! But current value = " +
                               std::to_string(ratio));
        return false;
    }
    return true;
}

void lib_constellation_oqpsk_t::read_sampled(const lib_iq_data_arr_t& points, uint32_t ratio, size_t j,
                                             size_t count, lib_cplx_t* dst) const
{
    // I at the symbol instant, Q half a symbol later, zeros between.
    for (size_t i = 0; i < count; ++i) {
        // Both come from the absolute position, so a block may start anywhere in a symbol. At
        // ratio 4 the point (a, b) becomes (a, 0), (0, 0), (0, b), (0, 0).
        const size_t k = (j + i) / ratio, phase = (j + i) % ratio;
        if (phase == 0)
            dst[i] = lib_cplx_t(points[k].real(), 0.0);
        else if (phase == ratio / 2)
            dst[i] = lib_cplx_t(0.0, points[k].imag());
        else
            dst[i] = lib_cplx_t(0.0, 0.0);
    }
}
