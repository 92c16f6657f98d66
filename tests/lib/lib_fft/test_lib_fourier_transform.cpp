#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "lib_fourier_transform.h"
#include "lib_window_function.h"
#include "report_capture.h"
#include "test_signals.h"
#include "lib_test_access.h"

namespace {

using test_signals::random_signal;

// Direct O(n^2) transform in long double, the oracle for the FFT.
lib_iq_data_arr_t direct_dft(const lib_iq_data_arr_t& x, size_t n, bool inverse)
{
    lib_iq_data_arr_t out(n);
    const long double sign = inverse ? 1.0L : -1.0L;
    for (size_t k = 0; k < n; ++k) {
        std::complex<long double> acc = 0;
        for (size_t j = 0; j < x.size(); ++j) {
            const long double a = sign * 2.0L * 3.14159265358979323846264338327950288L *
                                  static_cast<long double>((j * k) % n) / static_cast<long double>(n);
            acc += std::complex<long double>(x[j].real(), x[j].imag()) *
                   std::complex<long double>(std::cos(a), std::sin(a));
        }
        if (inverse)
            acc /= static_cast<long double>(n);
        out[k] = {static_cast<double>(acc.real()), static_cast<double>(acc.imag())};
    }
    return out;
}

double relative_error(const lib_iq_data_arr_t& a, const lib_iq_data_arr_t& b)
{
    double num = 0, den = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        num += std::norm(a[i] - b[i]);
        den += std::norm(b[i]);
    }
    return std::sqrt(num / den);
}

}  // namespace

TEST(lib_fourier_transform, matches_direct_dft)
{
    for (size_t n : {16u, 32u, 64u, 256u, 2048u}) {
        const auto x = random_signal(n, static_cast<unsigned>(n));
        lib_iq_data_arr_t X, back;
        lib_fourier_transform_t::fft(x, X);
        ASSERT_EQ(X.size(), n);
        EXPECT_LT(relative_error(X, direct_dft(x, n, false)), 1e-12) << n;
        lib_fourier_transform_t::ifft(X, back);
        EXPECT_LT(relative_error(back, x), 1e-12) << n;
    }
}

// The textbook loop: in-place bit reversal by a reversed counter, then per stage and per k
// a twiddle from cos/sin of k*step, butterflies in index order. The library may reorder
// independent butterflies but must produce these values bit for bit.
lib_iq_data_arr_t textbook_fft(lib_iq_data_arr_t a, bool inverse)
{
    const size_t n = a.size();
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
        if (j > i)
            std::swap(a[i], a[j]);
        if (j < n / 2) {
            j += n / 2;
        } else {
            size_t b = n / 2;
            while (j >= b && b > 0) {
                j -= b;
                b /= 2;
            }
            j += b;
        }
    }
    const int stages = static_cast<int>(std::lround(std::log2(double(n))));
    for (int s = 1; s <= stages; ++s) {
        const size_t half = size_t(1) << (s - 1);
        const double step = -M_PI / double(half);
        for (size_t k = 0; k < half; ++k) {
            const double theta = inverse ? -(double(k) * step) : double(k) * step;
            const double wr = std::cos(theta), wi = std::sin(theta);
            for (size_t p = k; p < n; p += 2 * half) {
                const size_t q = p + half;
                const double tr = wr * a[q].real() - wi * a[q].imag();
                const double ti = wr * a[q].imag() + wi * a[q].real();
                a[q] = {a[p].real() - tr, a[p].imag() - ti};
                a[p] = {a[p].real() + tr, a[p].imag() + ti};
            }
        }
    }
    if (inverse)
        for (auto& z : a)
            z = {z.real() / double(n), z.imag() / double(n)};
    return a;
}

TEST(lib_fourier_transform, bit_identical_to_the_textbook_loop)
{
    // Largest first: the smaller transforms then read strided entries of the process-wide
    // table built for 2^19, which is what must match the per-stage values bit for bit.
    // 2^19 also shares its blocks, passes and gather between two threads.
    // The stage plan ends on a single (radix-2) stage at 32 and 512 (inside the first-level
    // block), 4096 and 2^14 (after it) and 2^16 (after the second-level block); 2^15 and
    // 2^17 end on a pair.
    for (size_t n : {size_t(1) << 19, size_t(1) << 17, size_t(1) << 16, size_t(1) << 15, size_t(1) << 14, size_t(4096),
                     size_t(2048), size_t(512), size_t(32), size_t(16)}) {
        const auto x = random_signal(n, 11);
        lib_iq_data_arr_t fwd, inv;
        lib_fourier_transform_t::fft(x, fwd);
        lib_fourier_transform_t::ifft(x, inv);
        const auto ref_fwd = textbook_fft(x, false);
        const auto ref_inv = textbook_fft(x, true);
        size_t differ = 0;
        for (size_t i = 0; i < n; ++i)
            differ += (fwd[i] != ref_fwd[i]) + (inv[i] != ref_inv[i]);
        EXPECT_EQ(differ, 0u) << n;
    }
}

TEST(lib_fourier_transform, length_rule)
{
    const auto x = random_signal(10, 3);
    lib_iq_data_arr_t out;
    lib_fourier_transform_t::fft(x, out, 100);
    EXPECT_EQ(out.size(), 128u);
    EXPECT_LT(relative_error(out, direct_dft(x, 128, false)), 1e-12);
    lib_fourier_transform_t::fft(x, out, 5);  // smaller than the input: ignored
    EXPECT_EQ(out.size(), 16u);
    EXPECT_LT(relative_error(out, direct_dft(x, 16, false)), 1e-12);

    const auto y = random_signal(17, 4);
    lib_fourier_transform_t::fft(y, out);
    EXPECT_EQ(out.size(), 32u);
    lib_iq_data_arr_t back;
    lib_fourier_transform_t::ifft(out, back);
    lib_iq_data_arr_t padded = y;
    padded.resize(32);
    EXPECT_LT(relative_error(back, padded), 1e-12);

    lib_fourier_transform_t::fft({}, out);
    EXPECT_EQ(out, lib_iq_data_arr_t(16));
}

TEST(lib_fourier_transform, half_swap)
{
    lib_iq_data_arr_t even = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    lib_fourier_transform_t::fft_shift(even);
    EXPECT_EQ(even, (lib_iq_data_arr_t{{2, 0}, {3, 0}, {0, 0}, {1, 0}}));
    lib_iq_data_arr_t odd = {{0, 0}, {1, 0}, {2, 0}};
    lib_fourier_transform_t::fft_shift(odd);
    EXPECT_EQ(odd, (lib_iq_data_arr_t{{2, 0}, {0, 0}, {1, 0}}));
    lib_iq_data_arr_t none;
    lib_fourier_transform_t::fft_shift(none);
    EXPECT_TRUE(none.empty());
}

TEST(lib_fourier_transform, spectrum_of_a_tone_and_an_impulse)
{
    lib_iq_data_arr_t tone(16);
    for (size_t j = 0; j < 16; ++j)
        tone[j] = std::polar(1.0, 2 * M_PI * 4 * j / 16.0);
    lib_iq_data_arr_t spectrum_out;
    lib_fourier_transform_t::calc_spectrum(tone, spectrum_out);
    ASSERT_EQ(spectrum_out.size(), 16u);
    for (size_t k = 0; k < 16; ++k)
        EXPECT_NEAR(std::abs(spectrum_out[k]), k == 12 ? 1.0 : 0.0, 1e-12) << k;

    // A length that is not a power of two is transformed as it stands: the spectrum of the
    // looped waveform, with no zero padding and so no leakage around a constant.
    lib_fourier_transform_t::calc_spectrum({{1, 0}}, spectrum_out);
    EXPECT_EQ(spectrum_out, lib_iq_data_arr_t({{1, 0}}));

    lib_fourier_transform_t::calc_spectrum(lib_iq_data_arr_t(1000, {0.5, 0}), spectrum_out);
    ASSERT_EQ(spectrum_out.size(), 1000u);
    for (size_t k = 0; k < 1000; ++k)
        EXPECT_NEAR(std::abs(spectrum_out[k]), k == 500 ? 1.0 : 0.0, 1e-12) << k;

    // Odd lengths put zero frequency at n/2 rounded down, as the axis (k - n/2) fs/n says.
    lib_iq_data_arr_t tone7(7);
    for (size_t j = 0; j < 7; ++j)
        tone7[j] = std::polar(1.0, -2 * M_PI * 2 * j / 7.0);  // line -2
    lib_fourier_transform_t::calc_spectrum(tone7, spectrum_out);
    ASSERT_EQ(spectrum_out.size(), 7u);
    for (size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(std::abs(spectrum_out[k]), k == 1 ? 1.0 : 0.0, 1e-12) << k;
    EXPECT_EQ(lib_fourier_transform_t::shifted_bin_frequency(1, 7, 7.0), -2.0);
}

TEST(lib_fourier_transform, spectrum_of_a_looped_waveform_has_no_display_leakage)
{
    // 1 000 samples of a tone between two lines of a 1 024-point grid but on line 100 of
    // its own: padding smeared it over every line; its own length holds it on one.
    lib_iq_data_arr_t tone(1000);
    for (size_t j = 0; j < tone.size(); ++j)
        tone[j] = std::polar(1.0, 2 * M_PI * 100.0 * static_cast<double>(j) / 1000.0);
    lib_iq_data_arr_t spectrum_out;
    lib_fourier_transform_t::calc_spectrum(tone, spectrum_out);
    ASSERT_EQ(spectrum_out.size(), 1000u);
    for (size_t k = 0; k < spectrum_out.size(); ++k)
        EXPECT_NEAR(std::abs(spectrum_out[k]), k == 600 ? 1.0 : 0.0, 1e-10) << k;
}

TEST(lib_fourier_transform, spectrum_of_empty_and_silent_input)
{
    lib_iq_data_arr_t spectrum_out = {{9, 9}};
    EXPECT_EQ(capture_stdout([&] { lib_fourier_transform_t::calc_spectrum({}, spectrum_out); }),
              "lib_window_function_t::apply_window_functon Report: Empty input data array!\n"
              "lib_common_t::mag_normalize Report: Data array has a too small max_mag: 0\n");
    EXPECT_EQ(spectrum_out, lib_iq_data_arr_t(16));

    EXPECT_EQ(capture_stdout([&] { lib_fourier_transform_t::calc_spectrum(lib_iq_data_arr_t(17), spectrum_out); }),
              "lib_common_t::mag_normalize Report: Data array has a too small max_mag: 0\n");
    EXPECT_EQ(spectrum_out, lib_iq_data_arr_t(17));
}

TEST(lib_window_function, rectangular_window)
{
    lib_iq_data_arr_t w;
    lib_test_access_t::window(w, 4, lib_window_function_t::RECTANGULAR, true);
    EXPECT_EQ(w, lib_iq_data_arr_t(4, {0.25, 0}));
    lib_test_access_t::window(w, 3, lib_window_function_t::RECTANGULAR, false);
    EXPECT_EQ(w, lib_iq_data_arr_t(3, {1, 0}));
    lib_iq_data_arr_t data = {{2, 4}, {-2, 0}};
    lib_window_function_t::apply_window_functon(data, 0);
    EXPECT_EQ(data, (lib_iq_data_arr_t{{1, 2}, {-1, 0}}));
}
