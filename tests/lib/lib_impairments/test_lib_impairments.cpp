/*
 * Drives the impairment chain with signals whose right answer is known in closed form, measures
 * the output and compares it with the settings and with the figures the call returns. apply works
 * in place, so tests that need the clean signal keep a copy. Constant input turns frequency and
 * phase errors into spectra that can be read line by line, while unit-power QPSK makes the noise
 * power the reciprocal of the SNR. Later tests go below apply to the phase noise parser and
 * generator, and check that equal seeds repeat PRBS and multitone output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>

#include "lib_fft_any_length.h"
#include "lib_impairments.h"
#include "lib_multitone.h"
#include "lib_phase_noise.h"
#include "lib_prbs_code.h"
#include "plib_types.h"
#include "lib_random.h"
#include "lib_test_access.h"

namespace {

// Unit-power QPSK points, one a sample.
lib_iq_data_arr_t qpsk(size_t n, unsigned seed = 3)
{
    // The raw generator words are used with no library distribution between, so a seed gives the
    // same points everywhere: the standard fixes the output of mt19937.
    std::mt19937 rng(seed);
    lib_iq_data_arr_t x(n);
    const double a = std::sqrt(0.5);
    for (auto& z : x)
        z = {(rng() & 1) ? a : -a, (rng() & 2) ? a : -a};
    return x;
}

lib_impairments_config_t on()
{
    lib_impairments_config_t c;
    c.enable = true;
    c.seed = 42;
    c.sample_rate = 1e6;
    return c;
}

double degrees(lib_cplx_t z) { return std::arg(z) * 180.0 / M_PI; }

}  // namespace

TEST(lib_impairments, off_leaves_every_bit)
{
    const auto x = qpsk(1000);
    auto c = on();
    c.enable = false;  // everything set but the master switch
    c.noise_enable = true;
    c.gain_imbalance_db = 1;
    c.frequency_offset_hz = 1000;
    auto y = x;
    lib_impairments_t::apply(y, c);
    EXPECT_EQ(y, x);
    y = x;
    lib_impairments_t::apply(y, on());  // switched on, nothing set
    EXPECT_EQ(y, x);
}

TEST(lib_impairments, imbalance_and_offsets_as_their_definitions_say)
{
    // The I axis lands at +skew/2, the Q axis at 90 deg - skew/2; their lengths differ by
    // the gain imbalance in dB; the offsets move the mean by their share of the RMS.
    struct row_t { double gain_db, skew_deg, i_pct, q_pct; };
    for (const row_t r : {row_t{1.0, 5.0, 0, 0}, row_t{-3.0, -10.0, 0, 0}, row_t{0.5, 0, 10, -20}, row_t{0, 2, 0, 3}}) {
        auto c = on();
        c.gain_imbalance_db = r.gain_db;
        c.quadrature_skew_deg = r.skew_deg;
        lib_iq_data_arr_t axes = {{1, 0}, {0, 1}};
        lib_impairments_t::apply(axes, c);
        EXPECT_NEAR(degrees(axes[0]), r.skew_deg / 2, 1e-12);
        EXPECT_NEAR(degrees(axes[1]), 90 - r.skew_deg / 2, 1e-12);
        EXPECT_NEAR(20 * std::log10(std::abs(axes[0]) / std::abs(axes[1])), r.gain_db, 1e-12);
        EXPECT_NEAR(std::abs(axes[0]) * std::abs(axes[1]), 1.0, 1e-12);  // split evenly

        c.i_offset_pct = r.i_pct;
        c.q_offset_pct = r.q_pct;
        const double a = std::sqrt(0.5);  // the four points once each: mean 0, RMS 1
        // A mean of zero going in leaves only the offset coming out. The third row combines 0.5 dB
        // of imbalance with offsets of 10 % and -20 % and still expects just those means, so the
        // offset refers to the RMS before the imbalance and is not stretched by it.
        lib_iq_data_arr_t x = {{a, a}, {-a, a}, {-a, -a}, {a, -a}};
        const auto res = lib_impairments_t::apply(x, c);
        lib_cplx_t mean(0, 0);
        for (const auto& z : x)
            mean += z;
        mean /= static_cast<double>(x.size());
        EXPECT_NEAR(mean.real() * 100, r.i_pct, 1e-12);
        EXPECT_NEAR(mean.imag() * 100, r.q_pct, 1e-12);
        // Leakage is offset power over signal power: 10 % and -20 % give (100 + 400) / 10000 =
        // 0.05, or -13.01 dBc. With both offsets zero the logarithm has no finite value, so that
        // case is tested for infinity.
        if (r.i_pct != 0 || r.q_pct != 0)
            EXPECT_NEAR(res.carrier_leakage_dbc, 10 * std::log10((r.i_pct * r.i_pct + r.q_pct * r.q_pct) / 1e4), 1e-12);
        else
            EXPECT_TRUE(std::isinf(res.carrier_leakage_dbc));
    }
}

TEST(lib_impairments, noise_power_meets_its_reference)
{
    const auto x = qpsk(400000);
    struct row_t { int reference; double level, oversampling, bits, snr; };
    // The last column is the SNR per sample. Reference 0 takes the level as it stands; reference 1
    // subtracts the oversampling, 20 - 9.03 = 10.97 dB; reference 2 also adds the bits per symbol,
    // and with 4 bits at ratio 4 the two terms cancel to leave 10 dB.
    for (const row_t r : {row_t{0, 10, 1, 2, 10}, row_t{1, 20, 8, 2, 20 - 10 * std::log10(8.0)},
                          row_t{2, 10, 4, 4, 10 + 10 * std::log10(4.0) - 10 * std::log10(4.0)}}) {
        auto c = on();
        c.noise_enable = true;
        c.noise_reference = r.reference;
        c.noise_level_db = r.level;
        c.oversampling = r.oversampling;
        c.bits_per_symbol = r.bits;
        auto y = x;
        const auto res = lib_impairments_t::apply(y, c);
        EXPECT_NEAR(res.snr_db, r.snr, 1e-12);
        double pn = 0, pi = 0, pq = 0;
        for (size_t j = 0; j < x.size(); ++j) {
            const lib_cplx_t e = y[j] - x[j];
            pn += std::norm(e);
            pi += e.real() * e.real();
            pq += e.imag() * e.imag();
        }
        // The estimate of a mean power from 400 000 samples: 0.16 % standard deviation.
        EXPECT_NEAR(10 * std::log10(x.size() / pn), r.snr, 0.05) << r.reference;
        EXPECT_NEAR(pi / pq, 1.0, 0.02);
    }
}

TEST(lib_impairments, frequency_offset_lands_on_a_whole_cycle_line)
{
    for (const double asked : {1234.5, -2600.0, 499.0}) {
        auto c = on();
        c.frequency_offset_hz = asked;
        lib_iq_data_arr_t x(1000, {1, 0});  // fs 1 MHz: lines 1 kHz apart
        const auto res = lib_impairments_t::apply(x, c);
        // Only whole cycles over the 1000 samples let the waveform loop without a phase jump, so
        // the request is rounded: 1234.5 Hz becomes 1000, -2600 becomes -3000 and 499 becomes 0.
        const double want = std::round(asked / 1000) * 1000;
        EXPECT_EQ(res.frequency_offset_hz, want);
        lib_iq_data_arr_t spectrum(1000);
        // The factor 1e-3 is one over the length, so a unit tone on a line reads 1. Negative lines
        // wrap to the top of the array: line -3 is found at index 997.
        lib_fft_any_length_t::forward(x.data(), x.size(), 1e-3, spectrum.data());
        const long line = std::lround(want / 1000);
        for (long k = 0; k < 1000; ++k)
            EXPECT_NEAR(std::abs(spectrum[static_cast<size_t>(k)]), k == (line + 1000) % 1000 ? 1.0 : 0.0, 1e-12) << k;
    }
}

TEST(lib_impairments, phase_noise_follows_its_profile)
{
    // x = exp(i theta) ~ 1 + i theta: away from the carrier its spectrum is theta's, and
    // L(f) is S(f) in dBc/Hz. Averaged over 16 realisations and 7 neighbouring lines.
    const std::vector<lib_phase_noise_point_t> profile = {{1e3, -80}, {1e4, -90}, {1e5, -110}, {1e6, -130}};
    const size_t n = 100000;
    const double fs = 10e6, df = fs / n;
    std::vector<double> psd(n, 0.0);
    double jitter2 = 0;
    const int runs = 16;
    for (int s = 1; s <= runs; ++s) {
        auto c = on();
        c.sample_rate = fs;
        c.seed = static_cast<uint64_t>(s);
        c.phase_noise_enable = true;
        c.phase_noise_profile = profile;
        lib_iq_data_arr_t x(n, {1, 0}), spectrum(n);
        const auto res = lib_impairments_t::apply(x, c);
        jitter2 += res.phase_jitter_deg * res.phase_jitter_deg / runs;
        lib_fft_any_length_t::forward(x.data(), n, 1.0, spectrum.data());
        // Dividing by n times fs turns the squared magnitude into power per hertz: the carrier's n
        // squared, so divided and multiplied by the line width of 100 Hz, comes to 1, which makes
        // the density relative to the carrier.
        for (size_t k = 0; k < n; ++k)
            psd[k] += std::norm(spectrum[k]) / (static_cast<double>(n) * fs) / runs;
    }
    for (const auto& p : profile) {
        const size_t k = static_cast<size_t>(std::lround(p.offset_hz / df));
        double upper = 0, lower = 0;
        for (size_t d = k - 3; d <= k + 3; ++d) {
            upper += psd[d] / 7;
            lower += psd[n - d] / 7;
        }
        EXPECT_NEAR(10 * std::log10(upper), p.level_dbc_hz, 2.0) << p.offset_hz;
        EXPECT_NEAR(10 * std::log10(lower), p.level_dbc_hz, 2.0) << -p.offset_hz;
    }
    // The jitter shown is the integral of the profile over the waveform's lines.
    double variance = 0;
    for (size_t k = 1; k < n; ++k) {
        const double f = static_cast<double>(std::min(k, n - k)) * df;
        variance += std::pow(10.0, lib_phase_noise_t::level_dbc_hz(profile, f) / 10) * df;
    }
    EXPECT_NEAR(std::sqrt(jitter2), std::sqrt(variance) * 180 / M_PI, 0.05 * std::sqrt(variance) * 180 / M_PI);
    // Interpolation in log frequency: halfway between decades, halfway in dB.
    EXPECT_NEAR(lib_phase_noise_t::level_dbc_hz(profile, std::sqrt(1e4 * 1e5)), -100.0, 1e-9);
    // Beyond its first and last points the profile stays flat, here at -80 below 1 kHz and at -130
    // above 1 MHz.
    EXPECT_EQ(lib_phase_noise_t::level_dbc_hz(profile, 10.0), -80.0);
    EXPECT_EQ(lib_phase_noise_t::level_dbc_hz(profile, 5e6), -130.0);
}

TEST(lib_impairments, a_seed_repeats_and_seeds_differ)
{
    auto c = on();
    c.noise_enable = true;
    c.noise_level_db = 15;
    c.phase_noise_enable = true;
    c.phase_noise_profile = {{1e3, -70}, {1e5, -100}};
    const auto x = qpsk(3000);
    auto a = x, b = x, d = x;
    lib_impairments_t::apply(a, c);
    lib_impairments_t::apply(b, c);
    EXPECT_EQ(a, b);
    c.seed = 43;
    lib_impairments_t::apply(d, c);
    EXPECT_NE(a, d);
}

TEST(lib_phase_noise, profile_text)
{
    std::vector<lib_phase_noise_point_t> p;
    std::string error;
    ASSERT_TRUE(lib_phase_noise_t::parse_profile("1000:-80;10000:-90; 100000:-110 ;1e6:-130", p, error));
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[3].offset_hz, 1e6);
    EXPECT_EQ(p[3].level_dbc_hz, -130);
    EXPECT_EQ(lib_phase_noise_t::profile_text(p), "1000:-80;10000:-90;100000:-110;1000000:-130");
    ASSERT_TRUE(lib_phase_noise_t::parse_profile("", p, error));
    EXPECT_TRUE(p.empty());
    // Refused are a missing or extra field, offsets that are not positive or not rising, text that
    // is no finite number, a fifth point, and levels such as 101 and -301 that are out of range.
    for (const char* bad : {"1000", "1000:-80;500:-90", "0:-80", "-5:-80", "1000:x", "1000:nan", "1000:inf",
                            "1:-1;2:-2;3:-3;4:-4;5:-5", "1000:-80:3", "abc:-80", "1000:101", "1000:-301",
                            "1000:1e300"}) {
        // The point placed here beforehand has to survive: a failed parse may neither empty the
        // caller's list nor add to it.
        p = {{1, 2}};
        EXPECT_FALSE(lib_phase_noise_t::parse_profile(bad, p, error)) << bad;
        EXPECT_EQ(p.size(), 1u) << "left as it was";
    }
}

// The loudest profile allowed turns the phase by millions of radians: the samples stay
// finite points of the right magnitude, never NaN.
TEST(lib_phase_noise, the_loudest_profile_gives_finite_samples)
{
    std::vector<lib_phase_noise_point_t> loudest;
    std::string error;
    ASSERT_TRUE(lib_phase_noise_t::parse_profile("10:100", loudest, error));
    lib_impairments_config_t c;
    c.enable = c.phase_noise_enable = true;
    c.phase_noise_profile = loudest;
    c.sample_rate = 1e6;
    c.seed = 5;
    const auto x = qpsk(3000);
    auto y = x;
    const auto r = lib_impairments_t::apply(y, c);
    // Flat at 100 dBc/Hz over 1 MHz, the variance is about 1e16 square radians, an RMS near 1e8
    // radians or 5.7e9 degrees, so the bound is passed by far.
    EXPECT_GT(r.phase_jitter_deg, 1e6);
    // Phase noise only rotates a sample, so its magnitude has to stay. A NaN would fail here too,
    // because no comparison with it holds.
    for (size_t j = 0; j < y.size(); ++j)
        ASSERT_NEAR(std::abs(y[j]), std::abs(x[j]), 1e-9 * std::abs(x[j]) + 1e-12) << j;
}

TEST(lib_random, a_seed_fixes_prbs_start_states_and_multitone_phases)
{
    auto prbs = [](uint64_t seed) {
        lib_bit_arr_t bits;
        lib_prbs_code_t::generate_prbs_data(bits, LIB_DATA_SOURCE_PRBS31, seed);
        return bits;
    };
    EXPECT_EQ(prbs(11), prbs(11));
    EXPECT_NE(prbs(11), prbs(12));
    auto tones = [](uint64_t seed) {
        lib_multitone_t mt;
        lib_multitone_config_t c;
        c.sample_rate = 1e6;
        c.start_freq = 1e4;
        c.stop_freq = 2e5;
        c.tone_number = 16;
        mt.set_config(c);
        mt.set_random_seed(seed);
        // A failed stream drops what is written to it. The clear after generate is needed, or
        // std::cout would stay silent from then on.
        std::cout.setstate(std::ios::failbit);  // the generator prints its band
        mt.generate();
        std::cout.clear();
        return mt.get_iq_data();
    };
    EXPECT_EQ(tones(3), tones(3));
    EXPECT_NE(tones(3), tones(4));
}

TEST(lib_phase_noise, even_lengths_take_the_half_length_transform)
{
    // The half-length road gives the full transform's phase, to round-off.
    const std::vector<lib_phase_noise_point_t> profile = {{1e3, -60}, {1e5, -100}};
    for (size_t n : {30u, 1000u, 4096u, 3u * 5u * 7u * 64u}) {
        // A real phase needs only the lines from 0 Hz to half the rate, n / 2 + 1 of them. They
        // are drawn once and read by both transforms, odd_phase first, so the array has to come
        // through that call unchanged for the comparison to hold.
        lib_iq_data_arr_t t(n / 2 + 1);
        lib_test_access_t::draw_lines(t.data(), n, 1e6, profile, 5);
        std::vector<double> full(n), half(n);
        lib_test_access_t::odd_phase(t.data(), n, full.data());
        lib_test_access_t::even_phase(t.data(), n, half.data());
        double worst = 0, rms = 0;
        for (size_t j = 0; j < n; ++j) {
            worst = std::max(worst, std::abs(half[j] - full[j]));
            rms += full[j] * full[j] / static_cast<double>(n);
        }
        EXPECT_LT(worst, 1e-12 * std::sqrt(rms)) << n;
        // The jitter comes from the lines (Parseval): the phase's own mean square.
        for (size_t len : {n, n + 1}) {
            lib_random_t random(9);
            lib_iq_data_arr_t work;
            double mean_square = -1;
            const double* phase = lib_phase_noise_t::realize(len, 1e6, profile, random, work, &mean_square);
            double direct = 0;
            for (size_t j = 0; j < len; ++j)
                direct += phase[j] * phase[j] / static_cast<double>(len);
            EXPECT_NEAR(mean_square, direct, 1e-12 * direct) << len;
        }
    }
}

TEST(lib_phase_noise, nothing_to_draw_gives_no_phase)
{
    // No profile, or fewer than two samples (no line but 0 Hz): a phase of zero, whatever
    // the work array held before.
    std::vector<lib_phase_noise_point_t> profile;
    std::string error;
    ASSERT_TRUE(lib_phase_noise_t::parse_profile("1000:-60", profile, error));
    struct row {
        size_t n;
        bool with_profile;
    };
    for (const row& r : {row{1, true}, row{0, true}, row{64, false}, row{65, false}}) {
        // Filled with 7s and longer than the largest length asked, 65, so that a phase taken from
        // stale contents would show as non-zero.
        lib_iq_data_arr_t work(70, lib_cplx_t(7.0, 7.0));
        lib_random_t random(3);
        double mean_square = -1.0;
        const double* phase = lib_phase_noise_t::realize(r.n, 1e6, r.with_profile ? profile : decltype(profile)(),
                                                         random, work, &mean_square);
        EXPECT_EQ(mean_square, 0.0) << r.n;
        for (size_t j = 0; j < r.n; ++j)
            ASSERT_EQ(phase[j], 0.0) << r.n << " at " << j;
    }
}
