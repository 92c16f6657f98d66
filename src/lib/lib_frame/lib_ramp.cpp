/*
 * Computes a burst's rising gain curve by evaluating the chosen shape at the middle of each
 * sample, so 4 samples use x = 0.125, 0.375, 0.625 and 0.875.
 */
#include "lib_ramp.h"

#include <cmath>

namespace {
constexpr double PI = 3.141592653589793;
}

lib_real_arr_t lib_ramp_t::rising(lib_ramp_shape_t shape, size_t n, double bt)
{
    lib_real_arr_t r(n);
    const double k = PI * bt * std::sqrt(2.0 / std::log(2.0));
    // The Gaussian shape needs a nonzero bt: at 0 both ends are 0 and its division becomes 0/0.
    const double g0 = std::erf(-0.5 * k), g1 = std::erf(0.5 * k);
    for (size_t i = 0; i < n; ++i) {
        const double x = (double(i) + 0.5) / double(n);
        switch (shape) {
        case lib_ramp_shape_t::LINEAR: r[i] = x; break;
        case lib_ramp_shape_t::SIN2: {
            const double s = std::sin(PI * x / 2.0);
            r[i] = s * s;
            break;
        }
        case lib_ramp_shape_t::BLACKMAN: r[i] = 0.42 - 0.5 * std::cos(PI * x) + 0.08 * std::cos(2.0 * PI * x); break;
        case lib_ramp_shape_t::GAUSSIAN: r[i] = (std::erf((x - 0.5) * k) - g0) / (g1 - g0); break;
        }
    }
    return r;
}
