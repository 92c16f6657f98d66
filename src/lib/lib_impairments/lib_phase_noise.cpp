#include "lib_phase_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "lib_fft.h"
#include "lib_fft_roots.h"
#include "lib_memory.h"
#include "lib_parallel.h"

namespace {

bool number_of(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    while (end && *end == ' ')
        ++end;
    return end != begin && end && *end == '\0' && std::isfinite(value);
}

}  // namespace

bool lib_phase_noise_t::parse_profile(const std::string& text, std::vector<lib_phase_noise_point_t>& points,
                                      std::string& error)
{
    std::vector<lib_phase_noise_point_t> out;
    std::stringstream pieces(text);
    std::string piece;
    while (std::getline(pieces, piece, ';')) {
        if (piece.find_first_not_of(' ') == std::string::npos)
            continue;
        const size_t colon = piece.find(':');
        lib_phase_noise_point_t p;
        if (colon == std::string::npos || !number_of(piece.substr(0, colon), p.offset_hz) ||
            !number_of(piece.substr(colon + 1), p.level_dbc_hz)) {
            error = "\"" + piece + "\" is not offset:level (Hz:dBc/Hz)";
            return false;
        }
        if (p.offset_hz <= 0 || (!out.empty() && p.offset_hz <= out.back().offset_hz)) {
            error = "offsets must be positive and rising";
            return false;
        }
        // Far beyond any oscillator, and the lines' power would overflow to infinity (NaN
        // samples in the file) past about +200 dBc/Hz.
        if (p.level_dbc_hz < MIN_LEVEL_DBC_HZ || p.level_dbc_hz > MAX_LEVEL_DBC_HZ) {
            error = "levels must lie within -300 to +100 dBc/Hz";
            return false;
        }
        out.push_back(p);
    }
    if (out.size() > MAX_POINTS) {
        error = "at most 4 points";
        return false;
    }
    points = out;
    return true;
}

std::string lib_phase_noise_t::profile_text(const std::vector<lib_phase_noise_point_t>& points)
{
    std::ostringstream text;
    text.precision(15);
    for (size_t i = 0; i < points.size(); ++i)
        text << (i ? ";" : "") << points[i].offset_hz << ':' << points[i].level_dbc_hz;
    return text.str();
}

namespace {

constexpr size_t BLOCK = size_t(1) << 16;
// Lines whose numbers are drawn at once.
constexpr size_t CHUNK = 512;

// sqrt(n fs S(f) / 2): the standard deviation of each part of a line at offset f.
double line_amplitude(const std::vector<lib_phase_noise_point_t>& profile, double f, size_t n, double fs)
{
    const double s = std::pow(10.0, lib_phase_noise_t::level_dbc_hz(profile, f) / 10.0);
    return std::sqrt(static_cast<double>(n) * fs * s / 2.0);
}

}  // namespace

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

const double* lib_phase_noise_t::realize(size_t n, double fs, const std::vector<lib_phase_noise_point_t>& profile,
                                        lib_random_t& random, lib_iq_data_arr_t& work, double* mean_square)
{
    lib_memory_t::reserve(work, n);
    work.resize(n);
    double* phase = reinterpret_cast<double*>(work.data());
    if (mean_square != nullptr)
        *mean_square = 0.0;
    if (n < 2 || profile.empty()) {
        std::fill(phase, phase + n, 0.0);
        return phase;
    }
    // theta[j] = (1/n) sum_k T_k exp(+2 pi i j k / n) with E|T_k|^2 = n fs S(f_k), so that
    // the variance of theta is sum_k S(f_k) fs / n, the integral of S over the lines.
    // T_(n-k) = conj(T_k) keeps theta real; T_0 = 0.
    // Even n: the lines in the first half of the work array, the phase (n doubles, n/2
    // complex values) in the second. Odd n: the lines in an array of their own.
    const size_t half = n / 2;
    lib_iq_data_arr_t odd_lines(n % 2 != 0 ? half + 1 : 0);
    lib_cplx_t* lines = n % 2 != 0 ? odd_lines.data() : work.data();
    const double lines_power = _draw_lines(lines, n, fs, profile, random.next());
    // The phase's mean square from its lines (Parseval), without a pass over the phase.
    if (mean_square != nullptr)
        *mean_square = lines_power / (static_cast<double>(n) * static_cast<double>(n));
    if (n % 2 != 0) {
        _odd_phase(lines, n, phase);
        return phase;
    }
    phase = reinterpret_cast<double*>(work.data() + half);
    _even_phase(lines, n, phase);
    return phase;
}

double lib_phase_noise_t::_draw_lines(lib_cplx_t* t, size_t n, double fs,
                                      const std::vector<lib_phase_noise_point_t>& profile, uint64_t seed)
{
    const double df = fs / static_cast<double>(n);
    const double lowest = profile.front().offset_hz, highest = profile.back().offset_hz;
    const double below = line_amplitude(profile, lowest, n, fs), above = line_amplitude(profile, highest, n, fs);
    const size_t half = n / 2, blocks = half / BLOCK + 1;
    t[0] = lib_cplx_t(0.0, 0.0);
    std::vector<double> power(blocks, 0.0);  // each block's, added in order at the end
    // The lines of block b from a stream of its own (the same whichever thread draws it),
    // and their share of the power.
    auto draw_block = [&](size_t b) {
        lib_random_t lines_random(lib_random_t::stream_seed(seed, b));
        double draws[2 * CHUNK];
        double sum = 0.0;
        const size_t last = std::min(half, (b + 1) * BLOCK - 1);
        for (size_t k0 = std::max<size_t>(1, b * BLOCK); k0 <= last; k0 += CHUNK) {
            const size_t count = std::min(CHUNK, last + 1 - k0);
            lines_random.gaussians(draws, 2 * count);
            for (size_t i = 0; i < count; ++i) {
                const size_t k = k0 + i;
                const double f = static_cast<double>(k) * df;
                // Outside the profile the level is flat: most lines of a fast waveform.
                const double a = f <= lowest ? below : f >= highest ? above : line_amplitude(profile, f, n, fs);
                // The line at half the sample rate is real: the first value of its pair.
                t[k] = 2 * k == n ? lib_cplx_t(std::sqrt(2.0) * a * draws[2 * i], 0.0)
                                  : lib_cplx_t(a * draws[2 * i], a * draws[2 * i + 1]);
                // Every line but the one at half the rate stands for two (k and n - k).
                sum += (2 * k == n ? 1.0 : 2.0) * std::norm(t[k]);
            }
        }
        return sum;
    };
    // The lines inside the profile (the costly ones) are the first few blocks: the two
    // threads take alternate blocks, so that both get some.
    lib_parallel_t::in_two(2, n >= 4 * BLOCK, [&](size_t p0, size_t p1) {
        for (size_t parity = p0; parity < p1; ++parity)
            for (size_t b = parity; b < blocks; b += 2)
                power[b] = draw_block(b);
    });
    double total = 0.0;
    for (double p : power)
        total += p;
    return total;
}

void lib_phase_noise_t::_odd_phase(const lib_cplx_t* t, size_t n, double* phase)
{
    // The conjugate of a forward transform of the conjugated lines.
    lib_iq_data_arr_t lines(n), out(n);
    lines[0] = t[0];
    for (size_t k = 1; 2 * k < n + 1; ++k) {
        lines[k] = std::conj(t[k]);
        lines[n - k] = t[k];
    }
    lib_fft_t::forward(lines.data(), n, 1.0 / static_cast<double>(n), out.data());
    for (size_t j = 0; j < n; ++j)
        phase[j] = out[j].real();
}

// A real sequence of even length n from a transform of n/2 points: z[m] = theta[2m] +
// i theta[2m+1] has the lines Z_k = E_k + i O_k with E_k = (T_k + T_(k+n/2)) / 2 and
// O_k = (T_k - T_(k+n/2)) exp(+2 pi i k/n) / 2; half the work and half the memory.
void lib_phase_noise_t::_even_phase(lib_cplx_t* t, size_t n, double* phase)
{
    const size_t m = n / 2;
    const lib_fft_roots_t roots(n);
    // T_(k+m) = conj(T_(m-k)) for k >= 1, T_m itself for k = 0.
    auto z_of = [&](size_t k, lib_cplx_t tk, lib_cplx_t tkm) {
        const lib_cplx_t e = (tk + tkm) * 0.5;
        const lib_cplx_t o = (tk - tkm) * 0.5 * std::conj(roots.at(k));
        return std::conj(e + lib_cplx_t(-o.imag(), o.real()));  // conjugated for the forward transform
    };
    const lib_cplx_t t0 = t[0], tm = t[m];
    // Pairs (k, m - k) are independent: split between two threads.
    lib_parallel_t::in_two(m / 2, m >= 4 * BLOCK, [&](size_t k0, size_t k1) {
        for (size_t k = k0 + 1; k <= k1; ++k) {
            const lib_cplx_t a = t[k], b = t[m - k];
            t[k] = z_of(k, a, std::conj(b));
            t[m - k] = z_of(m - k, b, std::conj(a));
        }
    });
    t[0] = z_of(0, t0, tm);
    // The transform writes the phase array read as m complex values (an array of
    // std::complex<double> is one of pairs of doubles): theta[2j] is the real part of its
    // conjugate, theta[2j+1] the imaginary part.
    lib_fft_t::forward(t, m, 1.0 / static_cast<double>(m), reinterpret_cast<lib_cplx_t*>(phase));
    lib_parallel_t::in_two(m, m >= 4 * BLOCK, [phase](size_t j0, size_t j1) {
        for (size_t j = j0; j < j1; ++j)
            phase[2 * j + 1] = -phase[2 * j + 1];
    });
}
