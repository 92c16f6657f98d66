#include "lib_impairment_fit.h"

#include <array>
#include <cmath>

#include "lib_design_evm.h"
#include "lib_fft.h"
#include "lib_modulation_base.h"

namespace {

constexpr double PI = 3.141592653589793238462643383279502884;

using row_t = std::array<lib_cplx_t, 4>;  // three coefficients and the right-hand side

// Solves the 3 x 3 normal equations by elimination with partial pivoting; false when
// they are singular (a constellation without two independent points, no power).
bool solve(std::array<row_t, 3> m, lib_cplx_t out[3])
{
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                pivot = r;
        if (!(std::abs(m[pivot][col]) > 1e-300))
            return false;
        std::swap(m[col], m[pivot]);
        for (int r = col + 1; r < 3; ++r) {
            const lib_cplx_t f = m[r][col] / m[col][col];
            for (int c = col; c < 4; ++c)
                m[r][c] -= f * m[col][c];
        }
    }
    for (int r = 2; r >= 0; --r) {
        lib_cplx_t s = m[r][3];
        for (int c = r + 1; c < 3; ++c)
            s -= m[r][c] * out[c];
        out[r] = s / m[r][r];
    }
    return true;
}

double wrapped(double a)
{
    while (a > PI)
        a -= 2 * PI;
    while (a <= -PI)
        a += 2 * PI;
    return a;
}

}  // namespace

lib_impairment_fit_t lib_impairment_fit_t::fit(const lib_iq_data_arr_t& y, const lib_iq_data_arr_t& ref,
                                               const lib_real_arr_t& taps, bool matched, uint32_t ratio,
                                               double symbol_rate)
{
    lib_impairment_fit_t f;
    const size_t n = std::min(y.size(), ref.size());
    if (n < 8 || ratio == 0)
        return f;
    // The carrier's turn per symbol: the strongest line of r * conj(s) over the loop. A
    // waveform that loops without a seam turns whole cycles over it, so the line falls on
    // a bin of this transform, whatever the noise.
    lib_iq_data_arr_t z(n), lines(n);
    for (size_t k = 0; k < n; ++k)
        z[k] = y[k] * std::conj(ref[k]);
    lib_fft_t::forward(z.data(), n, 1.0, lines.data());
    size_t peak = 0;
    for (size_t k = 1; k < n; ++k)
        if (std::norm(lines[k]) > std::norm(lines[peak]))
            peak = k;
    const double cycles = peak > n / 2 ? static_cast<double>(peak) - static_cast<double>(n) : static_cast<double>(peak);
    const double w = 2 * PI * cycles / static_cast<double>(n);
    f.frequency_offset_hz = cycles * symbol_rate / static_cast<double>(n);

    std::array<row_t, 3> normal{};
    lib_iq_data_arr_t back(n);
    for (size_t k = 0; k < n; ++k) {
        back[k] = y[k] * std::polar(1.0, -w * static_cast<double>(k));
        const lib_cplx_t u[3] = {ref[k], std::conj(ref[k]), 1.0};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                normal[i][j] += std::conj(u[i]) * u[j];
            normal[i][3] += std::conj(u[i]) * back[k];
        }
    }
    lib_cplx_t abc[3];
    if (!solve(normal, abc))
        return f;
    const lib_cplx_t a = abc[0], b = abc[1], c = abc[2];
    double signal = 0, error = 0, points = 0;
    for (size_t k = 0; k < n; ++k) {
        const lib_cplx_t s = a * ref[k] + b * std::conj(ref[k]);
        signal += std::norm(s);
        error += std::norm(back[k] - s - c);
        points += std::norm(ref[k]);
    }
    const lib_cplx_t alpha = a + b, beta = a - b;
    if (!(signal > 0) || !(std::abs(alpha) > 0) || !(std::abs(beta) > 0) || !(points > 0))
        return f;
    f.mer_db = error > 0 ? 10 * std::log10(signal / error) : 300.0;
    f.gain_imbalance_db = 20 * std::log10(std::abs(alpha) / std::abs(beta));
    f.quadrature_skew_deg = wrapped(std::arg(alpha) - std::arg(beta)) * 180 / PI;
    const double common = std::arg(alpha) - wrapped(std::arg(alpha) - std::arg(beta)) / 2;

    // Back to the samples: a constant passes the receiver with its DC gain; the symbols with
    // their own gain, and the samples' RMS is the symbols' times rho (uncorrelated symbols:
    // mean |x|^2 = E|s|^2 sum p^2 / ratio over a symbol gain of sum p^2 or the centre tap).
    double sum = 0, energy = 0;
    for (double t : taps) {
        sum += t;
        energy += t * t;
    }
    if (taps.empty())
        sum = energy = 1;
    const double centre = taps.empty() ? 1.0 : taps[taps.size() / 2];
    const double dc_gain = matched ? sum : 1.0;
    const double symbol_gain = matched ? energy : centre;
    const double rho = std::sqrt(energy / ratio) / std::abs(symbol_gain);
    const double rms_in = std::sqrt(std::abs(alpha) * std::abs(beta)) * std::sqrt(points / n) * rho;
    const lib_cplx_t offset = c * std::polar(1.0, -common) / dc_gain / rms_in;
    f.i_offset_pct = 100 * offset.real();
    f.q_offset_pct = 100 * offset.imag();
    f.valid = std::isfinite(f.mer_db) && std::isfinite(f.i_offset_pct) && std::isfinite(f.q_offset_pct);
    return f;
}

lib_impairment_fit_t lib_impairment_fit_t::of_design(const lib_modulation_base_t& m)
{
    lib_iq_data_arr_t ref;
    if (!lib_design_evm_t::sent_points(m, ref))
        return {};
    const lib_design_evm_t::receiver_t rx = lib_design_evm_t::receiver_of(m);
    const lib_iq_data_arr_t y = lib_design_evm_t::symbol_samples(m.get_iq_data(), rx);
    return fit(y, ref, m.get_filter_data(), rx.matched != nullptr, rx.ratio, m.get_symbol_rate());
}
