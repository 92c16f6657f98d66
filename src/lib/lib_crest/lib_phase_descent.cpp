#include "lib_phase_descent.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "lib_fft.h"

namespace {

// Powers of |u|^2 in turn (the p-norm with p = 8, 32, 128).
const int POWERS[3] = {4, 16, 64};
constexpr size_t MEMORY = 8;        // pairs of steps kept by the BFGS update
constexpr double FIRST_STEP = 0.1;  // radians, the largest turn of the first step of a stage
constexpr double ARMIJO = 1e-4;
constexpr int HALVINGS = 30;

double dot(const std::vector<double>& a, const std::vector<double>& b)
{
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

// q^power for a power of two, by squaring.
double power_of(double q, int power)
{
    for (int p = power; p > 1; p /= 2)
        q *= q;
    return q;
}

}  // namespace

lib_phase_descent_t::lib_phase_descent_t(lib_iq_data_arr_t& lines, const std::vector<size_t>& bins)
    : m_n(lines.size()), m_bins(bins), m_lines(lines), m_samples(m_n), m_back(m_n)
{
}

void lib_phase_descent_t::_transform(const std::vector<double>& phases)
{
    for (size_t i = 0; i < m_bins.size(); ++i)
        m_lines[m_bins[i]] = lib_cplx_t(std::cos(phases[i]), -std::sin(phases[i]));
    lib_fft_t::forward(m_lines.data(), m_n, 1.0, m_samples.data());
    double peak = 0.0, sum = 0.0;
    for (const auto& u : m_samples) {
        const double p = std::norm(u);
        peak = std::max(peak, p);
        sum += p;
    }
    m_peak = peak;
    m_crest = sum > 0 ? 10.0 * std::log10(peak * static_cast<double>(m_n) / sum) : 0.0;
}

// u = fft(conj(a)) is the conjugate of the period x = n ifft(a) (same magnitudes). With
// q_j = |u_j|^2 / scale and f = sum q_j^P, df/dphi_k = 2P/scale Re(i a_k sum_j q_j^(P-1) u_j
// exp(+2 pi i j k / n)), and that sum is fft(q^(P-1) u) at line n - k.
double lib_phase_descent_t::_evaluate(const std::vector<double>& phases, std::vector<double>& gradient)
{
    _transform(phases);
    return _weigh(phases, gradient);
}

double lib_phase_descent_t::_weigh(const std::vector<double>& phases, std::vector<double>& gradient)
{
    double f = 0.0;
    for (auto& u : m_samples) {
        const double q = std::norm(u) / m_scale;
        const double qp = power_of(q, m_power);
        f += qp;
        u *= q > 0 ? qp / q : 0.0;
    }
    lib_fft_t::forward(m_samples.data(), m_n, 1.0, m_back.data());
    gradient.resize(m_bins.size());
    const double factor = 2.0 * m_power / m_scale;
    for (size_t i = 0; i < m_bins.size(); ++i) {
        const lib_cplx_t a(std::cos(phases[i]), std::sin(phases[i]));
        const lib_cplx_t v = m_back[(m_n - m_bins[i]) % m_n];
        gradient[i] = factor * (lib_cplx_t(0.0, 1.0) * a * v).real();
    }
    return f;
}

void lib_phase_descent_t::_stage(std::vector<double>& phases, int iterations, std::vector<double>& best,
                                 double& best_crest)
{
    const size_t count = phases.size();
    std::vector<double> gradient, next(count), next_gradient, direction(count);
    std::deque<std::vector<double>> steps, changes;  // s = next - phases, y = its gradient's change
    // The scale of a stage is its start's peak: q <= 1 there, and the falling sum keeps
    // every q^P below the number of samples (no overflow at any power).
    _transform(phases);
    m_scale = m_peak > 0 ? m_peak : 1.0;
    if (m_crest < best_crest) {
        best_crest = m_crest;
        best = phases;
    }
    double f = _weigh(phases, gradient);
    for (int it = 0; it < iterations; ++it) {
        // Two-loop recursion: direction = -H gradient.
        direction = gradient;
        std::vector<double> alpha(steps.size());
        for (size_t m = steps.size(); m-- > 0;) {
            alpha[m] = dot(steps[m], direction) / dot(changes[m], steps[m]);
            for (size_t i = 0; i < count; ++i)
                direction[i] -= alpha[m] * changes[m][i];
        }
        if (!steps.empty()) {
            const double gamma = dot(steps.back(), changes.back()) / dot(changes.back(), changes.back());
            for (double& d : direction)
                d *= gamma;
        } else {
            double top = 0.0;
            for (double g : gradient)
                top = std::max(top, std::abs(g));
            for (double& d : direction)
                d *= top > 0 ? FIRST_STEP / top : 0.0;
        }
        for (size_t m = 0; m < steps.size(); ++m) {
            const double beta = dot(changes[m], direction) / dot(changes[m], steps[m]);
            for (size_t i = 0; i < count; ++i)
                direction[i] += steps[m][i] * (alpha[m] - beta);
        }
        for (double& d : direction)
            d = -d;
        const double slope = dot(gradient, direction);
        if (!(slope < 0))
            return;  // no way down from here
        double t = 1.0, f_next = f;
        bool found = false;
        for (int h = 0; h < HALVINGS && !found; ++h, t *= 0.5) {
            for (size_t i = 0; i < count; ++i)
                next[i] = phases[i] + t * direction[i];
            f_next = _evaluate(next, next_gradient);
            found = f_next <= f + ARMIJO * t * slope;
        }
        if (!found)
            return;
        if (m_crest < best_crest) {
            best_crest = m_crest;
            best = next;
        }
        std::vector<double> s(count), y(count);
        for (size_t i = 0; i < count; ++i) {
            s[i] = next[i] - phases[i];
            y[i] = next_gradient[i] - gradient[i];
        }
        if (dot(s, y) > 0) {  // keeps the update positive definite
            steps.push_back(std::move(s));
            changes.push_back(std::move(y));
            if (steps.size() > MEMORY) {
                steps.pop_front();
                changes.pop_front();
            }
        }
        phases.swap(next);
        gradient.swap(next_gradient);
        f = f_next;
    }
}

double lib_phase_descent_t::refine(std::vector<double>& phases, int iterations_per_stage)
{
    std::vector<double> best = phases;
    double best_crest = INFINITY;  // the first stage's start sets it
    for (int power : POWERS) {
        m_power = power;
        _stage(phases, iterations_per_stage, best, best_crest);
    }
    phases = best;
    return best_crest;
}
