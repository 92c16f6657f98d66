#include "lib_phase_noise.h"

#include <cmath>

#include "lib_fft_any_length.h"

double lib_phase_noise_t::level_dbc_hz(const std::vector<lib_phase_noise_point_t>& profile, double f)
{
    if (profile.empty())
        return -1000.0;
    if (f <= profile.front().offset_hz)
        return profile.front().level_dbc_hz;
    for (size_t i = 1; i < profile.size(); ++i) {
        const auto& a = profile[i - 1];
        const auto& b = profile[i];
        if (f <= b.offset_hz) {
            const double t = std::log10(f / a.offset_hz) / std::log10(b.offset_hz / a.offset_hz);
            return a.level_dbc_hz + t * (b.level_dbc_hz - a.level_dbc_hz);
        }
    }
    return profile.back().level_dbc_hz;
}

std::vector<double> lib_phase_noise_t::realize(size_t n, double fs,
                                               const std::vector<lib_phase_noise_point_t>& profile,
                                               lib_random_t& random)
{
    std::vector<double> phase(n, 0.0);
    if (n < 2 || profile.empty())
        return phase;
    // theta[j] = (1/n) sum_k T_k exp(+2 pi i j k / n) with E|T_k|^2 = n fs S(f_k), so that
    // the variance of theta is sum_k S(f_k) fs / n, the integral of S over the lines.
    // T_(n-k) = conj(T_k) keeps theta real. Built as the conjugate of a forward transform.
    lib_iq_data_arr_t lines(n, lib_cplx_t(0.0, 0.0));
    const double df = fs / static_cast<double>(n);
    for (size_t k = 1; 2 * k <= n; ++k) {
        const double s = std::pow(10.0, level_dbc_hz(profile, static_cast<double>(k) * df) / 10.0);
        const double power = static_cast<double>(n) * fs * s;
        if (2 * k == n) {
            lines[k] = lib_cplx_t(std::sqrt(power) * random.gaussian(), 0.0);
            continue;
        }
        const double a = std::sqrt(power / 2.0);
        const double re = a * random.gaussian(), im = a * random.gaussian();
        lines[k] = lib_cplx_t(re, -im);  // conjugated for the forward transform
        lines[n - k] = lib_cplx_t(re, im);
    }
    lib_iq_data_arr_t out(n);
    lib_fft_any_length_t::forward(lines.data(), n, 1.0 / static_cast<double>(n), out.data());
    for (size_t j = 0; j < n; ++j)
        phase[j] = out[j].real();
    return phase;
}
