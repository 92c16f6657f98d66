/*
 * Checks the modulators from their setters up to the finished, looped waveform. The first tests
 * call one modulator and compare the text it prints and the state it keeps after a refusal; those
 * on lib_iq_waveform_t go through configuration and generate to the sample and spectrum arrays.
 * The FSK and spectrum tests treat the samples as a closed loop, as they are played. The last
 * tests add impairments and recover them from the generated symbols. A refused setting can leave
 * the rest of a configuration in force, so some tests go on to generate after a false return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "lib_impairment_fit.h"
#include "lib_iq_waveform.h"
#include "lib_modulation_apsk_qam.h"
#include "lib_modulation_custom.h"
#include "lib_constellation_fsk.h"
#include "plib_func.h"
#include "lib_modulation_fsk.h"
#include "report_capture.h"

namespace {

// A waveform has symbols times ratio samples, 800 by default, at 10 kHz times 8 = 80 kHz. Type 25
// of modulator 1 gets the Gaussian filter because it supports no other; everything else gets Root
// Cosine, with 0.5 and a length of 8.
lib_modulation_config_t config_of(int32_t modulator, int32_t type, uint32_t symbols = 100, uint32_t ratio = 8)
{
    lib_modulation_config_t c;
    c.modulator_type = modulator;
    c.symbol_rate = 10000;
    c.oversampling_ratio = ratio;
    c.data_source_type = 1;
    c.symbol_length = symbols;
    c.constellation_type = type;
    c.fsk_deviation = 1000;
    c.filter = {modulator == 1 && type == 25 ? PLIB_FILTER_GAUSSIAN : PLIB_FILTER_ROOT_COSINE, 0.5, 8};
    return c;
}

double max_component(const lib_iq_data_arr_t& x)
{
    double m = 0;
    for (const auto& z : x)
        m = std::max({m, std::fabs(z.real()), std::fabs(z.imag())});
    return m;
}

}  // namespace

TEST(lib_modulation, configuration_rules_of_the_apsk_qam_family)
{
    lib_modulation_apsk_qam_t mod;
    bool ok = true;
    // A configuration meant for another modulator is turned away before its symbol rate is stored:
    // the rate stays 5000 and does not become the 10000 asked for.
    EXPECT_EQ(capture_stdout([&] { ok = mod.set_modulation_config(config_of(1, 24)); }),
              "lib_modulation_base_t::set_modulation_config Report: Modulation Type Configuration Error!\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(mod.get_symbol_rate(), 5000u);

    mod.set_gray_code_enable(true);
    EXPECT_TRUE(mod.set_constellation_type(9));
    EXPECT_EQ(mod.get_constellation_type(), 9u);
    EXPECT_TRUE(mod.get_gray_code_enable());
    EXPECT_EQ(mod.get_bits_per_symbol(), 2u);

    EXPECT_TRUE(mod.set_constellation_type(4));
    // OQPSK delays Q by half a symbol, a whole number of samples only when the ratio is even, so
    // odd ratios go up by one: 5 to 6, 7 to 8. Type 3 further down keeps its 7.
    EXPECT_TRUE(mod.set_oversampling_ratio(5));
    EXPECT_EQ(mod.get_oversampling_ratio(), 6u);
    mod.set_oversampling_ratio(7);
    EXPECT_EQ(mod.get_oversampling_ratio(), 8u);
    EXPECT_TRUE(mod.set_filter_type(4));
    mod.set_constellation_type(3);
    mod.set_oversampling_ratio(7);
    EXPECT_EQ(mod.get_oversampling_ratio(), 7u);
    EXPECT_EQ(capture_stdout([&] { ok = mod.set_filter_type(4); }),
              "lib_modulation_apsk_qam_t::set_filter_type Report: Current modulation type DON'T support half-sine filter!\n");
    EXPECT_FALSE(ok);
    mod.set_oversampling_ratio(7);
    mod.set_constellation_type(4);  // switching to OQPSK evens the ratio too
    EXPECT_EQ(mod.get_oversampling_ratio(), 8u);

    EXPECT_EQ(capture_stdout([&] { ok = mod.set_oversampling_ratio(1); }),
              "lib_modulation_base_t::set_oversampling_ratio Report: Oversampling Ratio must be NOT samller than 2.\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture_stdout([&] { ok = mod.set_constellation_type(24); }),
              "lib_constellation_base_t::set_constellation_type Report: constellation Type 24 Not supported!\n");
    EXPECT_FALSE(ok);
}

TEST(lib_modulation, configuration_rules_of_fsk_and_custom)
{
    lib_modulation_fsk_t fsk;
    EXPECT_TRUE(fsk.set_constellation_type(25));
    EXPECT_EQ(fsk.get_filter_type(), 3);
    bool ok = true;
    EXPECT_EQ(capture_stdout([&] { ok = fsk.set_filter_type(1); }),
              "lib_modulation_fsk_t::set_filter_type Report: MSK only support GAUSSIAN Filter!\n");
    EXPECT_FALSE(ok);
    // Gray coding is turned down silently, by the return value alone, so the captured text is
    // empty.
    EXPECT_EQ(capture_stdout([&] { ok = fsk.set_gray_code_enable(true); }), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture_stdout([&] { ok = fsk.set_filter_type(4); }),
              "lib_modulation_fsk_t::set_filter_type Report: FSK and MSK DON'T support half-sine filter!\n");

    auto c = config_of(1, 26);
    c.fsk_deviation = 0;
    c.symbol_length = 321;
    // The zero deviation is refused and the old 100 stays, yet length, type and filter are taken
    // over. A false return therefore means that some setting was rejected, not that nothing
    // changed.
    EXPECT_FALSE(fsk.set_modulation_config(c));
    EXPECT_EQ(fsk.get_fsk_deviation(), 100.0);
    EXPECT_EQ(fsk.get_symbol_length(), 321u);
    EXPECT_EQ(fsk.get_constellation_type(), 26u);
    EXPECT_EQ(fsk.get_filter_type(), 2);

    lib_modulation_custom_t custom;
    lib_constellation_map_t map;
    for (uint32_t k = 0; k < 8; ++k)
        map[k] = std::polar(1.0 + k % 2, k * M_PI / 4);
    EXPECT_TRUE(custom.set_custom_constellation(map));
    EXPECT_EQ(custom.get_bits_per_symbol(), 3u);
    lib_constellation_map_t bad = map;
    // A ninth point is refused, and the eight accepted before have to survive it.
    bad[8] = {5, 5};
    capture_stdout([&] { EXPECT_FALSE(custom.set_custom_constellation(bad)); });
    EXPECT_EQ(custom.get_constellation_map(), map);
    EXPECT_EQ(capture_stdout([&] { ok = custom.set_filter_type(4); }),
              "lib_modulation_custom_t::set_filter_type Report: Custom Modulation DON'T support half-sine filter!\n");
    EXPECT_TRUE(custom.set_constellation_type(29));
}

TEST(lib_modulation, generated_waveform_is_scaled_to_full_scale)
{
    for (int32_t type : {3, 17, 4, 9}) {
        lib_modulation_apsk_qam_t mod;
        ASSERT_TRUE(mod.set_modulation_config(config_of(0, type)));
        mod.generate();
        EXPECT_EQ(mod.get_iq_data().size(), 800u);
        EXPECT_EQ(max_component(mod.get_iq_data()), LIB_FULL_SCALE) << type;
    }
    lib_modulation_fsk_t fsk;
    ASSERT_TRUE(fsk.set_modulation_config(config_of(1, 25)));
    fsk.generate();
    EXPECT_EQ(fsk.get_iq_data().size(), 800u);
    EXPECT_EQ(max_component(fsk.get_iq_data()), LIB_FULL_SCALE);
    for (const auto& z : fsk.get_iq_data())
        ASSERT_NEAR(std::abs(z), LIB_FULL_SCALE, 1e-3);  // constant envelope
}

TEST(lib_iq_waveform, selection_copies_shared_settings)
{
    lib_iq_waveform_t wave;
    auto c = config_of(0, 3, 100, 8);
    c.symbol_length = 222;
    // Every shared setting away from its default, so that one left behind shows (Gray
    // coding is the APSK/QAM object's own).
    c.gray_enable = true;
    c.data_source_type = 2;
    c.filter = {PLIB_FILTER_RAISED_COSINE, 0.22, 24};
    ASSERT_TRUE(wave.set_modulation_config(c));
    // The settings were given while modulator 0 was current. The switch has to carry them over to
    // the other modulator, whose own defaults would otherwise show in the checks below.
    EXPECT_TRUE(wave.set_modulation_type(1));
    const lib_modulation_base_t& now = wave.current();
    EXPECT_EQ(now.get_modulator_type(), 1);
    EXPECT_EQ(now.get_symbol_length(), 222u);
    EXPECT_EQ(now.get_oversampling_ratio(), 8u);
    EXPECT_EQ(now.get_symbol_rate(), 10000u);
    EXPECT_EQ(now.get_data_source_type(), 2);
    EXPECT_EQ(now.get_filter_type(), PLIB_FILTER_RAISED_COSINE);
    EXPECT_EQ(now.get_filter_alpha(), 0.22);
    EXPECT_EQ(now.get_filter_length(), 24u);
    EXPECT_TRUE(wave.set_modulation_type(1));

    bool ok = true;
    EXPECT_EQ(capture_stdout([&] { ok = wave.set_modulation_type(3); }),
              "lib_iq_waveform_t::set_modulation_type Report: Illegal Modulation Type!\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(wave.current().get_modulator_type(), 1);
}

TEST(lib_iq_waveform, sample_and_spectrum_sizes)
{
    lib_iq_waveform_t wave;
    ASSERT_TRUE(wave.set_modulation_config(config_of(0, 3, 100, 8)));
    // The spectrum has one line per sample: the period the instrument loops.
    EXPECT_EQ(wave.generate(), 800u);
    EXPECT_EQ(wave.get_iq_data().size(), 800u);
    EXPECT_EQ(wave.get_spectrum_data().size(), 800u);

    // Two symbols at ratio 2 give 4 samples: the waveform is cyclic, so the filter adds no tail
    // and its length does not enter the size.
    auto tiny = config_of(0, 3, 2, 2);
    tiny.filter.filter_length = 2;
    ASSERT_TRUE(wave.set_modulation_config(tiny));
    EXPECT_EQ(wave.generate(), 4u);
    EXPECT_EQ(wave.get_iq_data().size(), 4u);
}

// One object runs through every case, so each starts with what the one before left behind. An
// empty result has to be brought about by generate and is not merely what a new object holds.
TEST(lib_iq_waveform, odd_configurations_end_with_a_result)
{
    lib_iq_waveform_t wave;
    auto c = config_of(0, 17, 0, 8);  // zero symbols
    capture_stdout([&] { wave.set_modulation_config(c); wave.generate(); });
    EXPECT_TRUE(wave.get_iq_data().empty());
    // Without samples the spectrum still has 16 entries, so its size does not always equal the
    // sample count.
    EXPECT_EQ(wave.get_spectrum_data().size(), 16u);

    c = config_of(0, 17, 100, 1);  // ratio 1 refused, the old ratio stays
    capture_stdout([&] { EXPECT_FALSE(wave.set_modulation_config(c)); wave.generate(); });
    EXPECT_EQ(wave.get_iq_data().size(), 100u * wave.current().get_oversampling_ratio());

    c = config_of(0, 17);
    c.filter.filter_length = 1;  // refused, the old length stays
    capture_stdout([&] { EXPECT_FALSE(wave.set_modulation_config(c)); wave.generate(); });
    EXPECT_EQ(wave.get_iq_data().size(), 800u);

    c = config_of(2, 29);  // empty custom map
    // The 800 samples of the case before must be gone: an empty map gives an empty waveform, not a
    // stale one.
    std::string report = capture_stdout([&] { EXPECT_FALSE(wave.set_modulation_config(c)); wave.generate(); });
    EXPECT_NE(report.find("Try to generate IQ signal with illegal custom constellation!"), std::string::npos);
    EXPECT_TRUE(wave.get_iq_data().empty());

    c = config_of(0, 17);
    c.data_source_type = 10;  // user bits, none given
    capture_stdout([&] { wave.set_modulation_config(c); wave.generate(); });
    EXPECT_TRUE(wave.get_iq_data().empty());
}

namespace {

// The instantaneous frequency between samples, in hertz.
std::vector<double> frequencies(const lib_iq_data_arr_t& x, double fs)
{
    std::vector<double> f;
    // Multiplying by the conjugate leaves the phase step between neighbours, which arg folds into
    // half a turn either way, so the range is -fs / 2 to fs / 2. Writing the bound as n + 1 < size
    // keeps an empty input from wrapping the unsigned length.
    for (size_t n = 0; n + 1 < x.size(); ++n)
        f.push_back(std::arg(x[n + 1] * std::conj(x[n])) * fs / (2 * M_PI));
    return f;
}

// Share of the frequencies within `tolerance` hertz of one of the tones.
double share_on_tones(const std::vector<double>& f, const std::vector<double>& tones, double tolerance)
{
    size_t on = 0;
    for (double v : f)
        on += std::any_of(tones.begin(), tones.end(), [&](double t) { return std::fabs(v - t) <= tolerance; });
    return f.empty() ? 0.0 : static_cast<double>(on) / static_cast<double>(f.size());
}

}  // namespace

TEST(lib_modulation, fsk_tones_sit_where_the_table_puts_them)
{
    const double rate = 100000, deviation = 20000;
    const uint32_t ratio = 16, symbols = 600;
    const double fs = rate * ratio;
    // The loop's seam is closed by spreading at most half a turn over the waveform: a
    // constant offset of at most fs / (2 (N - 1)).
    const double seam = fs / (2.0 * (symbols * ratio - 1));
    // The seam allowance works out at 1.6 MHz / (2 x 9599) = 83 Hz, small beside the deviation of
    // 20 kHz.
    for (int32_t type : {PLIB_CONST_2FSK, PLIB_CONST_4FSK, PLIB_CONST_8FSK, PLIB_CONST_16FSK}) {
        lib_constellation_map_t table;
        // type - 24 is the number of bits, so 26 gives 4 tones; 2FSK lies outside that rule and
        // has its 1 bit written out.
        lib_constellation_fsk_t::generate_default_fsk_constellation(1u << (type == PLIB_CONST_2FSK ? 1 : type - 24),
                                                                   table, false);
        std::vector<double> tones;
        double outer = 0;
        for (const auto& [symbol, value] : table) {
            tones.push_back(value.real() * deviation);
            outer = std::max(outer, std::fabs(value.real() * deviation));
        }
        double held_mean = 0;  // the mean frequency of the held tones (filter None, first)
        for (plib_filter_type_t filter : {PLIB_FILTER_NONE, PLIB_FILTER_GAUSSIAN, PLIB_FILTER_RAISED_COSINE,
                                          PLIB_FILTER_ROOT_COSINE}) {
            SCOPED_TRACE(std::to_string(type) + " filter " + std::to_string(filter));
            lib_modulation_fsk_t fsk;
            lib_modulation_config_t c = config_of(1, type, symbols, ratio);
            c.symbol_rate = static_cast<uint32_t>(rate);
            c.fsk_deviation = deviation;
            c.filter = {filter, filter == PLIB_FILTER_GAUSSIAN ? 0.5 : 0.35, 8};
            ASSERT_TRUE(fsk.set_modulation_config(c));
            fsk.generate();
            lib_iq_data_arr_t looped = fsk.get_iq_data();
            looped.push_back(looped.front());  // as the instrument plays it: the seam included
            const std::vector<double> f = frequencies(looped, fs);
            ASSERT_EQ(f.size(), symbols * ratio);
            const double peak = std::fabs(*std::max_element(f.begin(), f.end(), [](double a, double b) {
                return std::fabs(a) < std::fabs(b);
            }));
            // Mean frequency times the 6 ms of the loop is the number of turns made, so equal
            // means show that shaping neither adds nor loses phase. The 0.02 Hz allowed below is
            // about 0.0001 of a turn.
            const double mean = std::accumulate(f.begin(), f.end(), 0.0) / static_cast<double>(f.size());
            if (filter == PLIB_FILTER_NONE) {
                // Continuous-phase FSK: every sample on a tone.
                EXPECT_EQ(share_on_tones(f, tones, seam + 1e-6 * deviation), 1.0);
                held_mean = mean;
            } else if (filter == PLIB_FILTER_GAUSSIAN) {
                // GFSK: runs of equal symbols settle on their tone, nothing beyond the outer one.
                if (type == PLIB_CONST_2FSK) {
                    // In random two-level data a symbol has both neighbours equal to it once in
                    // four, in four-level data only once in 16, so larger alphabets settle too
                    // seldom for this bound.
                    EXPECT_GT(share_on_tones(f, tones, 0.02 * deviation), 0.25);
                }
                // A Gaussian pulse has no negative part and its area is one, so the shaped
                // frequency is a weighted mean of the tones and cannot pass the outer one.
                EXPECT_LE(peak, outer + seam + 1e-6 * deviation);
            } else if (filter == PLIB_FILTER_RAISED_COSINE) {
                // A Nyquist frequency pulse: every symbol centre on its tone (to the taps' truncation).
                size_t best = 0;
                // Where the symbol centres fall within the 16 samples is not assumed: each offset
                // is tried and the best count kept. At each, 600 samples, one a symbol, are held
                // to 83 + 200 = 283 Hz of a tone, and a single miss is allowed.
                for (uint32_t offset = 0; offset < ratio; ++offset) {
                    size_t on = 0;
                    for (size_t k = offset; k < f.size(); k += ratio)
                        on += std::any_of(tones.begin(), tones.end(),
                                          [&](double t) { return std::fabs(f[k] - t) <= seam + 0.01 * deviation; });
                    best = std::max(best, on);
                }
                EXPECT_GE(best, symbols - 1) << "of " << symbols;
            }
            // Unit area for every shaping: the same turns over the loop as the held tones.
            EXPECT_NEAR(mean, held_mean, 1e-6 * deviation);
        }
    }
}

TEST(lib_iq_waveform, spectrum_far_from_the_band_does_not_depend_on_the_symbol_count)
{
    // 64QAM, Root Cosine 0.22, 16 samples a symbol: far outside the band (0.25 to 0.375 of
    // the sample rate) the looped waveform holds only the filter's stopband. Padding 1 000
    // symbols to 16 384 points once showed 40 dB more there than 1 024 symbols did.
    double level[2];
    const uint32_t symbols[2] = {1000, 1024};
    for (int i = 0; i < 2; ++i) {
        auto c = config_of(0, 19, symbols[i], 16);
        c.filter = {PLIB_FILTER_ROOT_COSINE, 0.22, 32};
        lib_iq_waveform_t wave;
        ASSERT_TRUE(wave.set_modulation_config(c));
        wave.generate();
        const auto& s = wave.get_spectrum_data();
        const size_t n = s.size();
        // The lengths are 16000 and 16384; padding the first up to the second would fail here.
        ASSERT_EQ(n, symbols[i] * 16u);
        double peak = 0;
        // 0 Hz sits at index n / 2, so this covers a quarter to three eighths of the rate, indices
        // 12000 to 13999 for the first length. The signal's band ends far below, at (1 + 0.22) / 2
        // / 16 = 0.038 of the rate.
        for (size_t k = n / 2 + n / 4; k < n / 2 + 3 * n / 8; ++k)
            peak = std::max(peak, std::abs(s[k]));
        level[i] = 20 * std::log10(peak);
    }
    EXPECT_LT(level[0], -80.0);
    EXPECT_NEAR(level[0], level[1], 6.0) << level[0] << " dB against " << level[1] << " dB";
}

TEST(lib_iq_waveform, impairments_come_before_full_scale)
{
    // Noise peaks never clip: the impaired samples are scaled to full scale again, and a
    // seed gives the same samples twice.
    for (int32_t modulator : {0, 1}) {
        auto c = config_of(modulator, modulator == 0 ? 17 : 24, 500, 8);
        lib_iq_waveform_t clean;
        ASSERT_TRUE(clean.set_modulation_config(c));
        clean.generate();
        c.impairments.enable = true;
        c.impairments.noise_enable = true;
        c.impairments.noise_level_db = 10;
        c.impairments.gain_imbalance_db = 1;
        c.impairments.frequency_offset_hz = 123;
        c.impairments.seed = 7;
        // Two separate objects, so equal samples cannot come from state that one of them kept.
        lib_iq_waveform_t a, b;
        ASSERT_TRUE(a.set_modulation_config(c));
        ASSERT_TRUE(b.set_modulation_config(c));
        a.generate();
        b.generate();
        EXPECT_EQ(a.get_iq_data(), b.get_iq_data());
        EXPECT_NE(a.get_iq_data(), clean.get_iq_data());
        // Holds only if scaling follows the impairments: noise at 10 dB added afterwards would
        // move the peak.
        EXPECT_DOUBLE_EQ(max_component(a.get_iq_data()), LIB_FULL_SCALE);
        EXPECT_EQ(a.impairments_result().frequency_offset_hz, 120.0);  // 80 kHz / 4 000 samples: a 20 Hz grid
    }
}

TEST(lib_impairment_fit, recovers_what_was_set)
{
    // Noiseless: imbalance, skew, offsets and a frequency offset come back from the symbols.
    for (int32_t type : {PLIB_CONST_QPSK, PLIB_CONST_16QAM}) {
        auto c = config_of(0, plib_func_t::transfer_constellation_type(type), 2000, 8);
        c.filter = {PLIB_FILTER_ROOT_COSINE, 0.35, 32};
        c.impairments.enable = true;
        c.impairments.gain_imbalance_db = 1.0;
        c.impairments.quadrature_skew_deg = 3.0;
        c.impairments.i_offset_pct = 5.0;
        c.impairments.q_offset_pct = -3.0;
        // Exactly five lines of the grid, so rounding does not shift the value the fit is to find.
        c.impairments.frequency_offset_hz = 25;  // 80 kHz / 16 000 samples: a 5 Hz grid
        lib_iq_waveform_t w;
        ASSERT_TRUE(w.set_modulation_config(c));
        w.generate();
        const auto f = lib_impairment_fit_t::of_design(w.current());
        // ASSERT and not EXPECT, because without a valid fit the figures below mean nothing.
        ASSERT_TRUE(f.valid) << type;
        EXPECT_NEAR(f.gain_imbalance_db, 1.0, 0.02) << type;
        EXPECT_NEAR(f.quadrature_skew_deg, 3.0, 0.1) << type;
        EXPECT_NEAR(f.i_offset_pct, 5.0, 0.1) << type;
        EXPECT_NEAR(f.q_offset_pct, -3.0, 0.1) << type;
        EXPECT_NEAR(f.frequency_offset_hz, 25.0, 0.5) << type;
        // Above 30 dB the error left after the fit is under a thousandth of the signal power, so
        // the fitted effects account for nearly all of the distortion.
        EXPECT_GT(f.mer_db, 30.0) << type;
    }
}

TEST(lib_impairment_fit, mer_follows_es_n0)
{
    // Noise only, 100 000 symbols through a Root Cosine filter: the matched receiver's MER
    // is the Es/N0 that was set.
    for (int32_t type : {PLIB_CONST_QPSK, PLIB_CONST_16QAM}) {
        for (double es_n0 : {10.0, 20.0}) {
            auto c = config_of(0, plib_func_t::transfer_constellation_type(type), 100000, 4);
            c.filter = {PLIB_FILTER_ROOT_COSINE, 0.35, 32};
            c.impairments.enable = true;
            c.impairments.noise_enable = true;
            c.impairments.noise_reference = lib_impairments_config_t::ES_N0;
            c.impairments.noise_level_db = es_n0;
            c.impairments.seed = 99;
            lib_iq_waveform_t w;
            ASSERT_TRUE(w.set_modulation_config(c));
            w.generate();
            const auto f = lib_impairment_fit_t::of_design(w.current());
            ASSERT_TRUE(f.valid);
            // At ratio 4 the SNR per sample is 10 log10(4) = 6 dB below Es/N0. The matched filter
            // gathers a symbol's energy from all its samples, which is why the MER is compared
            // with the set level and no correction for the ratio.
            EXPECT_NEAR(f.mer_db, es_n0, 0.3) << type << " at " << es_n0 << " dB";
            // No imbalance was set, and noise alone must not be taken for one.
            EXPECT_NEAR(f.gain_imbalance_db, 0.0, 0.05);
        }
    }
}
