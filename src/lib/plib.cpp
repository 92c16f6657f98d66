/*
 * Computes the RMS level of complex samples: 3+4j and 0 give sqrt(25 / 2), about 3.54.
 */
#include "plib.h"

#include <cmath>

#include "lib_report.h"

double plib_t::get_cplx_arr_rms(const lib_iq_data_arr_t& data)
{
    // Returning here avoids 0 / 0, which would yield NaN.
    if (data.empty()) {
        lib_report_t::line("plib_t::get_cplx_arr_rms", "Empty data array to rms calculation!");
        return 0.0;
    }
    double sum = 0.0;
    for (const auto& z : data)
        sum += z.real() * z.real() + z.imag() * z.imag();
    return std::sqrt(sum / static_cast<double>(data.size()));
}
