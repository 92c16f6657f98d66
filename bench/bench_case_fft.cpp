/*
 * Times the library's transforms on Gaussian noise at power-of-two and other lengths, and prints
 * FFTW's time for the same input beside each where it is built in. The sum returned covers the
 * library's calls only. Three groups run in turn: the plain FFT, the any-length FFT, which is also
 * checked against FFTW's values, and the full spectrum calculation.
 */
#include "bench_case_fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#ifdef TARVEX_BENCH_FFTW
#include <fftw3.h>
#endif
#include <random>
#include <string>

#include "bench_timer.h"
#include "lib_fft_any_length.h"
#include "lib_fourier_transform.h"

namespace {

// The fixed seed gives the same samples for a given length on every run, so timings and
// differences can be compared between runs.
lib_iq_data_arr_t noise(size_t n)
{
    std::mt19937 rng(1);
    std::normal_distribution<double> g;
    lib_iq_data_arr_t x(n);
    for (auto& z : x)
        z = {g(rng), g(rng)};
    return x;
}

#ifdef TARVEX_BENCH_FFTW
// Planning stays outside the timing, but copying x into FFTW's own array is inside it. If n
// exceeds x.size(), the rest is filled with zeros.
double fftw_forward_ms(const lib_iq_data_arr_t& x, size_t n, int reps)
{
    auto* in = fftw_alloc_complex(n);
    auto* out = fftw_alloc_complex(n);
    // An ESTIMATE plan is chosen without trial transforms and leaves the arrays untouched.
    fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    const double ms = bench_timer_t::median_ms(reps, [&] {
        for (size_t i = 0; i < n; ++i) {
            in[i][0] = i < x.size() ? x[i].real() : 0.0;
            in[i][1] = i < x.size() ? x[i].imag() : 0.0;
        }
        fftw_execute(plan);
    });
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return ms;
}
#endif

#ifdef TARVEX_BENCH_FFTW
// Largest difference from FFTW's transform of x, relative to the RMS line.
double fftw_difference(const lib_iq_data_arr_t& x, const lib_iq_data_arr_t& ours)
{
    // ours must hold at least x.size() lines, in the same order and scale as FFTW's unnormalised
    // forward transform.
    const size_t n = x.size();
    auto* in = fftw_alloc_complex(n);
    auto* out = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    for (size_t i = 0; i < n; ++i) {
        in[i][0] = x[i].real();
        in[i][1] = x[i].imag();
    }
    fftw_execute(plan);
    double worst = 0.0, power = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const lib_cplx_t theirs(out[k][0], out[k][1]);
        worst = std::max(worst, std::abs(ours[k] - theirs));
        power += std::norm(theirs);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    // power / n is the mean squared magnitude of a line, so its root is the RMS line. Dividing by
    // it keeps the figure comparable between lengths, whose lines grow with n.
    return worst / std::sqrt(power / static_cast<double>(n));
}
#endif

// "(fftw ... ms, ratio ...)" beside our time, or nothing where FFTW was not built in.
std::string yardstick(const lib_iq_data_arr_t& x, size_t n, int reps, double ours)
{
#ifdef TARVEX_BENCH_FFTW
    const double theirs = fftw_forward_ms(x, n, reps);
    char buf[64];
    // A ratio above 1 means the library is slower: 3 ms against FFTW's 2 ms prints 1.50.
    std::snprintf(buf, sizeof buf, "(fftw %.3f ms, ratio %.2f)", theirs, ours / theirs);
    return buf;
#else
    (void)x;
    (void)n;
    (void)reps;
    (void)ours;
    return "(fftw not built in)";
#endif
}

}  // namespace

double bench_case_fft_t::run()
{
    double total = 0.0;
    for (size_t n : {size_t(4096), size_t(65536), size_t(4194304)}) {
        // Long transforms get 5 repetitions, short ones 50, whose single times are small and
        // scatter more.
        const int reps = n > 100000 ? 5 : 50;
        const auto x = noise(n);
        lib_iq_data_arr_t out;
        const double ours = bench_timer_t::median_ms(reps, [&] { lib_fourier_transform_t::fft(x, out); });
        bench_timer_t::print_stage("fft_" + std::to_string(n), ours, yardstick(x, n, reps, ours));
        total += ours;
    }
    // Lengths of real designs that are not powers of two: 1 000 symbols x 16, 3*5*7*2^12,
    // the largest waveform (2^10 * 5^5), a prime under a power of two (100 003 x 32).
    for (size_t n : {size_t(16000), size_t(430080), size_t(3200000), size_t(3200096)}) {
        const int reps = n > 100000 ? 5 : 50;
        const auto x = noise(n);
        // Sized beforehand, because forward() receives only a bare pointer to write through.
        lib_iq_data_arr_t out(n);
        const double ours = bench_timer_t::median_ms(
            reps, [&] { lib_fft_any_length_t::forward(x.data(), n, 1.0, out.data()); });
        std::string beside = yardstick(x, n, reps, ours);
#ifdef TARVEX_BENCH_FFTW
        char diff[48];
        // out still holds the result of the last timed repetition, so the check needs no further
        // transform.
        std::snprintf(diff, sizeof diff, " (differs from fftw by %.1e)", fftw_difference(x, out));
        beside += diff;
#endif
        bench_timer_t::print_stage("fft_" + std::to_string(n), ours, beside);
        total += ours;
    }
    // The largest waveform's spectrum at its own length beside the 2^22-point spectrum that
    // padding made of it before.
    for (size_t n : {size_t(4194304), size_t(3200000)}) {
        const auto x = noise(n);
        lib_iq_data_arr_t spectrum_out;
        const double ours =
            bench_timer_t::median_ms(5, [&] { lib_fourier_transform_t::calc_spectrum(x, spectrum_out); });
        // Here the ratio sets the whole calc_spectrum call against a bare FFTW transform of the
        // same length.
        bench_timer_t::print_stage("spectrum_" + std::to_string(n), ours, yardstick(x, n, 5, ours));
        total += ours;
    }
    return total;
}
