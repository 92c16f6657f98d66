#pragma once
// The rising edge of a burst, n samples, sample k at x = (k + 0.5) / n:
//   linear    x
//   sin2      sin^2(pi x / 2)
//   blackman  0.42 - 0.5 cos(pi x) + 0.08 cos(2 pi x)
//   gaussian  the step response of a Gaussian filter of bandwidth BT / (ramp length),
//             (g(x) - g(0)) / (g(1) - g(0)) with g(x) = erf(pi BT (x - 1/2) sqrt(2 / ln 2))
// The falling edge is the rising one reversed.

#include <cstddef>

#include "lib_frame_config.h"

class lib_ramp_t {
public:
    static lib_real_arr_t rising(lib_ramp_shape_t shape, size_t n, double bt);
};
