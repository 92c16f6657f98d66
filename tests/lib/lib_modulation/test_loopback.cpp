// Loop-back: demodulate what the engine produced with the receiver of loopback_receiver.h (matched
// filter, symbol-instant sampling, least-squares gain, nearest-point or phase decisions)
// and compare with the symbols the PN9 bits should carry.

#include <gtest/gtest.h>

#include <cmath>

#include "lib_common.h"
#include "lib_iq_waveform.h"
#include "lib_modulation_apsk_qam.h"
#include "lib_symbol_data.h"
#include "loopback_receiver.h"
#include "report_capture.h"

namespace {

using namespace loopback;
// 600 symbols outlast the 511-bit PN9 period even at one bit per symbol, so every run also crosses
// the point where the bit sequence starts again.
constexpr uint32_t SYMBOLS = 600;
constexpr uint32_t SYMBOL_RATE = 10000;

// Builds the setup the tests share. Callers change single fields of the returned copy, such as the
// filter or the custom map, before handing it to the waveform.
lib_modulation_config_t config_of(int32_t modulator, int32_t type, bool gray)
{
    lib_modulation_config_t c;
    c.modulator_type = modulator;
    c.symbol_rate = SYMBOL_RATE;
    c.oversampling_ratio = RATIO;
    c.data_source_type = 1;  // PN9
    c.symbol_length = SYMBOLS;
    c.constellation_type = type;
    c.gray_enable = gray;
    c.fsk_deviation = 2000;
    c.filter = {PLIB_FILTER_ROOT_COSINE, 0.5, 32};
    return c;
}

// Differential types: first symbol from the map, then from phase differences.
decided_t demodulate_differential(const lib_iq_data_arr_t& x, const lib_real_arr_t& h, bool shifted,
                                  uint32_t m, const lib_constellation_map_t& map, const lib_symbol_arr_t& expect)
{
    // One sample per symbol, so y[i] belongs to expect[i].
    lib_iq_data_arr_t y = matched_samples(x, h, 0);
    lib_iq_data_arr_t ref;
    // The reference track is built from the expected symbols, not from the decided ones, so a
    // wrong decision cannot bend it. The phase may grow without wrapping because std::polar is
    // periodic.
    double phi = std::arg(map.at(expect[0]));
    ref.push_back(std::polar(1.0, phi));
    for (size_t i = 1; i < expect.size(); ++i) {
        // A shifted type advances by odd multiples of pi/m, a plain one by even multiples. With m
        // = 4, symbol 1 turns the phase by 3*pi/4 when shifted and by pi/2 when not.
        phi += shifted ? (2.0 * expect[i] + 1) * M_PI / m : 2.0 * expect[i] * M_PI / m;
        ref.push_back(std::polar(1.0, phi));
    }
    decided_t d;
    d.evm = fit_and_evm(y, ref);
    // The first symbol has no predecessor, so it is decided by its place in the map. The later
    // ones use phase differences, in which a constant phase offset cancels.
    d.symbols.push_back(nearest(map, y[0]));
    for (size_t i = 1; i < y.size(); ++i) {
        // std::arg gives at most half a turn either way, so larger advances come back negative.
        // With m = 4 and no shift, symbol 3 advances 3*pi/2, is seen as -pi/2 and gives steps =
        // -1.
        const double dphi = std::arg(y[i] * std::conj(y[i - 1]));
        const double steps = shifted ? (dphi * m / M_PI - 1) / 2 : dphi * m / (2 * M_PI);
        // The % operator keeps the sign of a negative left side, so m is added before the second
        // one: -1 becomes 3 for m = 4.
        d.symbols.push_back(static_cast<uint32_t>(((std::lround(steps) % long(m)) + long(m)) % long(m)));
    }
    return d;
}

}  // namespace

TEST(loopback, every_apsk_qam_type_comes_back_without_symbol_errors)
{
    for (int type = 0; type <= 23; ++type) {
        for (bool gray : {false, true}) {
            lib_iq_waveform_t wave;
            // An ASSERT inside the lambda leaves only the lambda. The size check after it is the
            // one that ends the test itself.
            capture_stdout([&] {
                ASSERT_TRUE(wave.set_modulation_config(config_of(0, type, gray)));
                wave.generate();
            });
            const auto& x = wave.get_iq_data();
            ASSERT_EQ(x.size(), SYMBOLS * RATIO) << type;
            const uint32_t m = static_cast<uint32_t>(lib_common_t::get_constellation_point(type));
            const auto expect = pn9_symbols(static_cast<uint32_t>(std::log2(m)), SYMBOLS);
            lib_constellation_map_t map;
            // The map is made with the same type and gray flag as the waveform, since the labels
            // of its points decide which symbol the receiver reads.
            capture_stdout([&] { map = lib_modulation_apsk_qam_t::generate_default_constellation_map(type, gray); });
            const auto& h = wave.current().get_filter_data();
            decided_t d;
            // These types carry the symbol in the phase step, and 9 and 11 add the odd pi/m shift.
            // Deciding them point by point would return accumulated phases instead of symbols.
            if (type == 7 || type == 8 || type == 10 || type == 12)
                d = demodulate_differential(x, h, false, m, map, expect);
            else if (type == 9 || type == 11)
                d = demodulate_differential(x, h, true, m, map, expect);
            else
                d = demodulate_points(x, h, type, map, expect);
            size_t errors = 0;
            for (size_t i = 0; i < expect.size(); ++i)
                errors += d.symbols[i] != expect[i];
            EXPECT_EQ(errors, 0u) << "type " << type << " gray " << gray;
            // The error limit also catches distortion too small to push a sample over to a wrong
            // symbol.
            EXPECT_LT(d.evm, 0.01) << "type " << type << " gray " << gray;
        }
    }
}

TEST(loopback, custom_map_comes_back)
{
    lib_constellation_map_t user = {
        {0, {1, 0}}, {1, {0.3, 0.9}}, {2, {-0.7, 0.7}}, {3, {-1.2, -0.1}},
        {4, {-0.4, -0.8}}, {5, {0.5, -0.5}}, {6, {0.0, 0.2}}, {7, {1.5, 1.1}},
    };
    auto c = config_of(2, 29, false);
    c.constellation_map = user;
    lib_iq_waveform_t wave;
    ASSERT_TRUE(wave.set_modulation_config(c));
    wave.generate();
    // Eight points give 3 bits per symbol. The count is written out because
    // get_constellation_point knows no size for type 29.
    const auto expect = pn9_symbols(3, SYMBOLS);
    const decided_t d = demodulate_points(wave.get_iq_data(), wave.current().get_filter_data(), 29, user, expect);
    EXPECT_EQ(d.symbols, expect);
    EXPECT_LT(d.evm, 0.01);
}

TEST(loopback, fsk_tones_sit_at_the_table_frequencies)
{
    // Filter None: each symbol's value is held for its whole symbol, so the phase it advances
    // over its symbol gives dev times its table value (less the loop's seam spread, far
    // below the tolerance).
    for (int type : {24, 26, 27, 28}) {
        for (bool gray : {false}) {
            auto c = config_of(1, type, gray);
            c.filter = {PLIB_FILTER_NONE, 0.5, 32};
            lib_iq_waveform_t wave;
            ASSERT_TRUE(wave.set_modulation_config(c));
            wave.generate();
            const auto& x = wave.get_iq_data();
            const uint32_t m = static_cast<uint32_t>(lib_common_t::get_constellation_point(type));
            const auto expect = pn9_symbols(static_cast<uint32_t>(std::log2(m)), SYMBOLS);
            lib_constellation_map_t table;
            lib_constellation_fsk_t::generate_default_fsk_constellation(m, table, gray);
            const size_t n = x.size();
            double worst = 0;
            for (size_t k = 0; k < SYMBOLS; ++k) {
                // The phase after the symbol's last sample less the phase before its first.
                const size_t a = (k * RATIO + n - 1) % n, b = ((k + 1) * RATIO + n - 1) % n;
                // The phase turned in one symbol is unambiguous only below half the symbol rate,
                // 5000 Hz. A tone at the full 2000 Hz deviation turns 0.4*pi.
                const double f = std::arg(x[b] * std::conj(x[a])) * SYMBOL_RATE / (2 * M_PI);
                worst = std::max(worst, std::fabs(f - c.fsk_deviation * table.at(expect[k]).real()));
            }
            EXPECT_LT(worst, 0.01 * c.fsk_deviation) << type;
        }
    }
}

TEST(loopback, msk_runs_at_a_quarter_of_the_symbol_rate)
{
    auto c = config_of(1, 25, false);
    c.filter = {PLIB_FILTER_GAUSSIAN, 5.0, 4};  // narrow: the held value is flat mid-symbol
    lib_iq_waveform_t wave;
    ASSERT_TRUE(wave.set_modulation_config(c));
    wave.generate();
    const auto& x = wave.get_iq_data();
    const double fs = double(SYMBOL_RATE) * RATIO;
    const auto expect = pn9_symbols(1, SYMBOLS);
    for (size_t k = 0; k < SYMBOLS; ++k) {
        const size_t i = k * RATIO + RATIO / 2;
        const double f = std::arg(x[i + 1] * std::conj(x[i])) * fs / (2 * M_PI);
        // A 1 must give +2500 Hz and a 0 -2500 Hz, within 25 Hz. The configured deviation is 2000
        // Hz, so the test also shows that type 25 does not follow that field.
        ASSERT_NEAR(f, (expect[k] ? 1.0 : -1.0) * SYMBOL_RATE / 4.0, 0.01 * SYMBOL_RATE / 4.0) << k;
    }
}
