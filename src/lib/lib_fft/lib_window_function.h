#pragma once
// Window step of the spectrum routine. Every caller uses type 0, the rectangular window.

#include "lib_types.h"

class lib_window_function_t {
public:
    static constexpr int RECTANGULAR = 0;

    // Value of every point of the normalised rectangular window of length n (> 0):
    // the sum of n magnitudes 1 is exactly n, so each point is 1/n.
    static double normalized_rect_value(size_t n);
    // Multiplies every sample by the normalised window of the array's length.
    static void apply_window_functon(lib_iq_data_arr_t& data, int window_type);

private:
    friend struct lib_test_access_t;  // the tests' window on these steps
    // Window of length n in the real parts; normalised to a magnitude sum of 1 when asked.
    static void _generate_win_data_arr(lib_iq_data_arr_t& out, size_t n, int window_type, bool normalize);
};
