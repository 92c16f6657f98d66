/*
 * Runs the shared modulation path on a single constellation object whose points come from the
 * user's map, and refuses the half-sine filter.
 */
#include "lib_modulation_custom.h"

#include "lib_report.h"
#include "plib_types.h"

lib_modulation_custom_t::lib_modulation_custom_t() : lib_modulation_base_t(LIB_MODULATOR_CUSTOM)
{
    _set_constellation_inst();
}

void lib_modulation_custom_t::_set_constellation_inst()
{
    m_constellation = &m_custom;
}

// Leaves the symbol source's bits per symbol alone; set_custom_constellation updates them once the
// map is known.
bool lib_modulation_custom_t::set_constellation_type(int32_t type)
{
    return m_custom.set_constellation_type(static_cast<uint32_t>(type));
}

bool lib_modulation_custom_t::set_filter_type(int32_t type)
{
    if (type == PLIB_FILTER_HALF_SINE) {
        lib_report_t::line("lib_modulation_custom_t::set_filter_type",
                           "Custom Modulation DON'T support half-sine filter!");
        return false;
    }
    return lib_modulation_base_t::set_filter_type(type);
}
