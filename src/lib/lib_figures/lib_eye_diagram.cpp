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
    uint32_t* const ic = eye.i_counts.data();
    uint32_t* const qc = eye.q_counts.data();
    for (size_t j = 0; j < n; ++j) {
        const lib_cplx_t& a = x[j];
        const lib_cplx_t& b = x[j + 1 < n ? j + 1 : 0];  // cyclic: the last joins the first
        // Rows as real numbers from the top (plus a half for rounding by truncation); each
        // column step moves them linearly and keeps them within 0..height-1.
        double ri = (eye.v_max - a.real()) * rows_per_unit + 0.5;
        double rq = (eye.v_max - a.imag()) * rows_per_unit + 0.5;
        const double di = (a.real() - b.real()) * rows_per_unit * step;
        const double dq = (a.imag() - b.imag()) * rows_per_unit * step;
        for (size_t t = 0; t < sub; ++t) {
            ++ic[static_cast<size_t>(static_cast<int>(ri)) * w + column];
            ++qc[static_cast<size_t>(static_cast<int>(rq)) * w + column];
            ri += di;
            rq += dq;
            if (++column == w)
                column = 0;
        }
    }
    return eye;
}
