#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numeric>
#include <random>

#include "lib_convolution.h"
#include "lib_filter.h"
#include "report_capture.h"
#include "test_signals.h"

namespace {

using test_signals::random_signal;

// out[m] = sum_k h[k] in[(m + T/2 - k) mod n]
lib_iq_data_arr_t circular(const lib_iq_data_arr_t& in, const lib_real_arr_t& h)
{
    const long n = static_cast<long>(in.size()), t = static_cast<long>(h.size());
    lib_iq_data_arr_t out(in.size());
    for (long m = 0; m < n; ++m) {
        lib_cplx_t acc = 0;
        for (long k = 0; k < t; ++k)
            acc += h[k] * in[static_cast<size_t>((((m + t / 2 - k) % n) + n) % n)];
        out[m] = acc;
    }
    return out;
}

double max_error(const lib_iq_data_arr_t& a, const lib_iq_data_arr_t& b)
{
    double e = 0;
    for (size_t i = 0; i < a.size(); ++i)
        e = std::max(e, std::abs(a[i] - b[i]));
    return e;
}

lib_filter_t design(int type, uint32_t length, double alpha, uint32_t ratio)
{
    lib_filter_t f;
    f.set_filter_type(type);
    f.set_filter_length(length);
    f.set_filter_alpha(alpha);
    f.set_oversampling_ratio(ratio);
    f.generate_filter();
    return f;
}

double energy(const lib_real_arr_t& h)
{
    return std::inner_product(h.begin(), h.end(), h.begin(), 0.0);
}

}  // namespace

TEST(lib_filter, designs)
{
    const auto rc = design(1, 8, 0.5, 4).get_filter_data();
    ASSERT_EQ(rc.size(), 33u);
    for (size_t i = 0; i < 33; ++i)
        EXPECT_NEAR(rc[i], rc[32 - i], 1e-15) << i;
    for (int t : {1, 2, 3, 4}) {  // zeros of sin(pi t); t = 1 = 1/(2 alpha) takes the limit rule
        EXPECT_NEAR(rc[16 + 4 * t], 0.0, 1e-15) << t;
        EXPECT_NEAR(rc[16 - 4 * t], 0.0, 1e-15) << t;
    }
    EXPECT_NEAR(energy(rc), 1.0, 1e-12);

    // Root Cosine at t = +-1/(4 alpha): the limit value, continuous with its neighbourhood.
    const auto rrc = design(2, 8, 0.25, 4).get_filter_data();
    ASSERT_EQ(rrc.size(), 33u);
    EXPECT_NEAR(energy(rrc), 1.0, 1e-12);
    const double a = 0.25, r = 4, t = 1 + 1e-6;
    const double near = (std::sin(M_PI * (1 - a) * t) / (4 * a * t) + std::cos(M_PI * (1 + a) * t)) * 4 * a /
                        (M_PI * r * (1 - (4 * a * t) * (4 * a * t)));
    const double scale = rrc[16] / ((M_PI * (1 - a) + 4 * a) / (M_PI * r));
    EXPECT_NEAR(rrc[20], near * scale, 1e-6);
    EXPECT_NEAR(rrc[12], rrc[20], 1e-15);


    const auto hs = design(4, 4, 0, 8).get_filter_data();
    ASSERT_EQ(hs.size(), 8u);
    EXPECT_EQ(hs[0], 0.0);
    EXPECT_EQ(std::max_element(hs.begin(), hs.end()) - hs.begin(), 4);
    EXPECT_NEAR(energy(hs), 1.0, 1e-12);

    for (int type : {0, 7}) {
        const auto none = design(type, 4, 0.5, 2).get_filter_data();
        ASSERT_EQ(none.size(), 11u);
        EXPECT_EQ(none[5], 1.0);
        EXPECT_EQ(std::accumulate(none.begin(), none.end(), 0.0), 1.0);
    }
}

// The Gaussian pulse is defined by its 3 dB bandwidth B = BT / T: the response falls to
// 1/sqrt(2) at f = BT cycles per symbol, and in time h(t) ~ exp(-2 pi^2 BT^2 t^2 / ln 2).
TEST(lib_filter, gaussian_matches_its_bandwidth_time_product)
{
    for (double bt : {0.3, 0.5, 1.0}) {
        const uint32_t ratio = 8, length = 8;
        const auto h = design(3, length, bt, ratio).get_filter_data();
        ASSERT_EQ(h.size(), length * ratio + 1);
        EXPECT_NEAR(std::accumulate(h.begin(), h.end(), 0.0), 1.0, 1e-12);
        const double centre = h[h.size() / 2];
        for (size_t i = 0; i < h.size(); ++i) {
            const double t = (double(i) - double(h.size() / 2)) / ratio;  // symbol periods
            const double want = std::exp(-2.0 * M_PI * M_PI * bt * bt * t * t / std::log(2.0));
            EXPECT_NEAR(h[i] / centre, want, 1e-12) << bt << " " << i;
        }
        std::complex<double> at_b = 0;
        for (size_t i = 0; i < h.size(); ++i) {
            const double t = (double(i) - double(h.size() / 2)) / ratio;
            at_b += h[i] * std::exp(std::complex<double>(0, -2.0 * M_PI * bt * t));
        }
        EXPECT_NEAR(std::abs(at_b), 1.0 / std::sqrt(2.0), 1e-6) << bt;  // DC gain is 1
    }
}

// Nyquist pulses: Raised Cosine, and Root Cosine convolved with itself (transmit and
// matched filter), are zero at every other symbol instant.
TEST(lib_filter, cosine_pulses_have_no_intersymbol_interference)
{
    const uint32_t ratio = 4;
    for (double alpha : {0.22, 0.35, 0.5, 1.0}) {
        const auto rc = design(1, 16, alpha, ratio).get_filter_data();
        const size_t c = rc.size() / 2;
        for (size_t k = 1; k <= 8; ++k) {
            EXPECT_NEAR(rc[c + k * ratio] / rc[c], 0.0, 1e-12) << alpha << " " << k;
            EXPECT_NEAR(rc[c - k * ratio] / rc[c], 0.0, 1e-12) << alpha << " " << k;
        }
        const auto rrc = design(2, 64, alpha, ratio).get_filter_data();
        std::vector<double> full(2 * rrc.size() - 1, 0.0);
        for (size_t i = 0; i < rrc.size(); ++i)
            for (size_t j = 0; j < rrc.size(); ++j)
                full[i + j] += rrc[i] * rrc[j];
        const size_t m = full.size() / 2;
        EXPECT_NEAR(full[m], 1.0, 1e-12);  // energy-normalised taps
        for (size_t k = 1; k <= 20; ++k) {
            // Only the truncation of the root pulse to 64 symbols is left.
            EXPECT_NEAR(full[m + k * ratio], 0.0, 2e-3) << alpha << " " << k;
            EXPECT_NEAR(full[m - k * ratio], 0.0, 2e-3) << alpha << " " << k;
        }
    }
}

TEST(lib_filter, bad_settings)
{
    lib_filter_t f;
    EXPECT_EQ(capture_stdout([&] { EXPECT_FALSE(f.set_filter_length(1)); }),
              "lib_filter_t::set_filter_length Report: Filter length is too small!\n");
    EXPECT_EQ(f.get_filter_length(), 32u);

    f.set_filter_length(3);
    f.set_oversampling_ratio(3);
    EXPECT_EQ(capture_stdout([&] { f.generate_filter(); }),
              "lib_filter_t::_generate_filter Report: Filter length * Oversampling Rate should be even!\n");
    EXPECT_TRUE(f.get_filter_data().empty());
    const auto x = random_signal(20, 1);
    lib_iq_data_arr_t out;
    EXPECT_EQ(capture_stdout([&] { f.deal_filter(x, out, true); }),
              "lib_convolution_t::deal_fft_convolution Report: Filter data array is too short!\n");
    EXPECT_EQ(out, x);

    EXPECT_EQ(capture_stdout([&] { f.deal_filter({}, out, true); }),
              "lib_filter_t::deal_filter Report: Empty Data Array!\n");
    EXPECT_TRUE(out.empty());

    // BT so small that every Gaussian tap underflows to 0.
    lib_filter_t tiny;
    tiny.set_filter_type(3);
    tiny.set_filter_alpha(0.0);
    tiny.set_filter_length(4);
    EXPECT_EQ(capture_stdout([&] { tiny.generate_filter(); }),
              "lib_common_t::sum_normalize Report: Data array has a too small sum: 0\n");
}

TEST(lib_filter, cyclic_filtering_is_the_centred_circular_convolution)
{
    struct row { int type; uint32_t length; double alpha; uint32_t ratio; size_t n; };
    const row rows[] = {
        {2, 32, 0.5, 32, 10},     // 1025 taps on 10 samples
        {2, 32, 0.5, 8, 5000},
        {1, 6, 0.35, 4, 77},
        {3, 4, 0.3, 8, 1000},
        {4, 4, 0, 8, 64},
        {0, 4, 0, 2, 33},
    };
    for (const auto& r : rows) {
        const lib_filter_t f = design(r.type, r.length, r.alpha, r.ratio);
        const auto x = random_signal(r.n, static_cast<unsigned>(r.n));
        lib_iq_data_arr_t out;
        f.deal_filter(x, out, true);
        ASSERT_EQ(out.size(), r.n);
        EXPECT_LT(max_error(out, circular(x, f.get_filter_data())), 1e-12) << r.type << " " << r.n;
        // A reused output array (shorter, as long, longer) full of stale NaN values gives
        // the same bits: every value is written, nothing stale shows through.
        for (size_t stale : {r.n / 2, r.n, 3 * r.n}) {
            lib_iq_data_arr_t reused(stale, lib_cplx_t(NAN, NAN));
            f.deal_filter(x, reused, true);
            EXPECT_EQ(std::memcmp(reused.data(), out.data(), r.n * sizeof(lib_cplx_t)), 0) << r.n << " " << stale;
            EXPECT_EQ(reused.size(), r.n);
        }
    }
    // Non-cyclic: the first n samples of the linear convolution of the repeated input.
    const lib_filter_t f = design(2, 4, 0.5, 2);
    const auto x = random_signal(50, 5);
    lib_iq_data_arr_t out;
    f.deal_filter(x, out, false);
    const auto& h = f.get_filter_data();
    for (size_t m = 0; m < x.size(); ++m) {
        lib_cplx_t acc = 0;
        for (size_t k = 0; k <= m && k < h.size(); ++k)
            acc += h[k] * x[m - k];
        EXPECT_LT(std::abs(acc - out[m]), 1e-12) << m;
    }
}

// 100 samples: a few blocks in one pass; 20 000 with 9 taps: 1 250 blocks of 16, shared by
// two threads (the second starts from its first block's predecessor).
TEST(lib_convolution, matches_direct_linear_convolution)
{
    struct row_t {
        size_t x_len, h_len;
    } rows[] = {{100, 65}, {20000, 9}};
    for (const auto& r : rows) {
        const auto x = random_signal(r.x_len, 2);
        const auto h = random_signal(r.h_len, 3);
        lib_iq_data_arr_t out;
        lib_convolution_t::deal_fft_convolution(x, h, out);
        ASSERT_EQ(out.size(), r.x_len + r.h_len - 1);
        size_t off = 0;
        for (size_t m = 0; m < out.size(); ++m) {
            lib_cplx_t acc = 0;
            for (size_t k = 0; k < h.size(); ++k)
                if (m >= k && m - k < x.size())
                    acc += h[k] * x[m - k];
            off += std::abs(acc - out[m]) < 1e-12 ? 0 : 1;
        }
        EXPECT_EQ(off, 0u) << r.x_len;
    }
    const auto x = random_signal(100, 2);
    lib_iq_data_arr_t out;
    EXPECT_EQ(capture_stdout([&] { lib_convolution_t::deal_fft_convolution(x, {{1, 0}}, out); }),
              "lib_convolution_t::deal_fft_convolution Report: Filter data array is too short!\n");
    EXPECT_EQ(out, x);
}
