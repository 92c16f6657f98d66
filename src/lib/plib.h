#pragma once
// Small shared numeric utilities used on both sides of the worker boundary.

#include "lib_types.h"

class plib_t {
public:
    // Square root of the mean squared magnitude; 0 with a report for an empty array.
    static double get_cplx_arr_rms(const lib_iq_data_arr_t& data);
};
