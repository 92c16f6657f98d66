/*
 * Oversamples by repeating each value for a whole symbol rather than inserting zeros.
 */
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

bool lib_constellation_msk_t::check_sampling(uint32_t ratio) const
{
    return _check_ratio_positive(ratio, "lib_constellation_msk_t::get_sampled_iq_data");
}

// The index comes from the absolute sample position, so blocks join without a seam: at ratio 4, j
// = 6 and count = 4 read values 1, 1, 2, 2.
void lib_constellation_msk_t::read_sampled(const lib_iq_data_arr_t& values, uint32_t ratio, size_t j,
                                           size_t count, lib_cplx_t* dst) const
{
    for (size_t i = 0; i < count; ++i)
        dst[i] = values[(j + i) / ratio];
}
