#include "lib_eye_diagram.h"

#include <algorithm>
#include <cmath>

constexpr uint32_t lib_eye_diagram_t::MAX_WIDTH;
constexpr uint32_t lib_eye_diagram_t::HEIGHT;
constexpr size_t lib_eye_diagram_t::STEP_BUDGET;

namespace {

// The largest magnitude of I or Q; NaN when a value is not finite.
double largest_component(const lib_iq_data_arr_t& x)
{
    double m = 0.0;
    for (const auto& z : x) {
        const double a = std::max(std::fabs(z.real()), std::fabs(z.imag()));
        if (!std::isfinite(a))
            return NAN;
        m = std::max(m, a);
    }
    return m;
}

}  // namespace

lib_eye_diagram_t lib_eye_diagram_t::compute(const lib_iq_data_arr_t& x, uint32_t sps)
{
    lib_eye_diagram_t eye;
    const size_t n = x.size();
    if (sps == 0 || n < 2 * static_cast<size_t>(sps))
        return eye;
    const double top = largest_component(x);
    if (!(top > 0))
        return eye;
    const size_t period = 2 * static_cast<size_t>(sps);
    const size_t sub = std::max<size_t>(1, std::min(STEP_BUDGET / n, MAX_WIDTH / period));
    eye.width = static_cast<uint32_t>(period * sub);
    eye.height = HEIGHT;
    eye.v_max = 1.05 * top;
    eye.v_min = -eye.v_max;
    eye.samples_per_symbol = sps;
    eye.i_counts.assign(static_cast<size_t>(eye.width) * eye.height, 0);
    eye.q_counts.assign(eye.i_counts.size(), 0);
    const size_t w = eye.width;
    const double rows_per_unit = (eye.height - 1) / (eye.v_max - eye.v_min);
    const double step = 1.0 / static_cast<double>(sub);
    // Sample j sits half a symbol into its trace: (j + sps/2) modulo two symbols.
    size_t column = (static_cast<size_t>(sps) * sub / 2) % w;
    for (size_t j = 0; j < n; ++j) {
        const lib_cplx_t& a = x[j];
        const lib_cplx_t& b = x[j + 1 < n ? j + 1 : 0];  // cyclic: the last joins the first
        // Rows as real numbers from the top; each column step moves them linearly.
        double ri = (eye.v_max - a.real()) * rows_per_unit, rq = (eye.v_max - a.imag()) * rows_per_unit;
        const double di = (a.real() - b.real()) * rows_per_unit * step;
        const double dq = (a.imag() - b.imag()) * rows_per_unit * step;
        for (size_t t = 0; t < sub; ++t) {
            ++eye.i_counts[static_cast<size_t>(ri + 0.5) * w + column];
            ++eye.q_counts[static_cast<size_t>(rq + 0.5) * w + column];
            ri += di;
            rq += dq;
            column = column + 1 == w ? 0 : column + 1;
        }
    }
    return eye;
}
