// The design's EVM: what the reference receiver sees of the engine's own waveforms.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "lib_constellation_dpsk.h"
#include "lib_design_evm.h"
#include "lib_iq_waveform.h"
#include "lib_modulation/loopback_receiver.h"
#include "lib_modulation_apsk_qam.h"
#include "report_capture.h"
#include "test_signals.h"

namespace {

// Both the generated waveform and the rebuilt symbol sequence take this length, so entry i of one
// answers to entry i of the other. The error bounds below scale with it too.
constexpr uint32_t SYMBOLS = 4000;

// One waveform with what is needed to judge it: sent holds symbol indices, and map turns each
// index into its ideal point.
struct design_t {
    lib_iq_waveform_t wave;
    lib_constellation_map_t map;
    lib_symbol_arr_t sent;
};

// QPSK, PN9, 8 samples per symbol, filter of 64 symbols.
void make_qpsk(design_t& d, plib_filter_type_t filter, double alpha)
{
    lib_modulation_config_t c;
    c.modulator_type = 0;
    c.symbol_rate = 10000;
    c.oversampling_ratio = loopback::RATIO;
    c.data_source_type = 1;
    c.symbol_length = SYMBOLS;
    c.constellation_type = PLIB_CONST_QPSK;
    c.gray_enable = true;
    c.filter = {filter, alpha, 64};
    capture_stdout([&] {
        ASSERT_TRUE(d.wave.set_modulation_config(c));
        d.wave.generate();
        d.map = lib_modulation_apsk_qam_t::generate_default_constellation_map(PLIB_CONST_QPSK, true);
    });
    // The sent sequence is rebuilt apart from the waveform, so a wrong symbol in the engine's
    // output cannot also hide in the reference. It has to follow the same PN9 source the
    // configuration selects.
    d.sent = loopback::pn9_symbols(2, SYMBOLS);
}

// The matched pointer refers to taps held by the design, not to a copy, so d must outlive the
// returned receiver and keep its waveform unchanged while it is used.
lib_design_evm_t::receiver_t receiver(const design_t& d, bool matched)
{
    lib_design_evm_t::receiver_t rx;
    rx.matched = matched ? &d.wave.current().get_filter_data() : nullptr;
    rx.ratio = loopback::RATIO;
    return rx;
}

}  // namespace

TEST(lib_design_evm, root_cosine_is_clean_and_noise_shows_at_its_snr)
{
    design_t d;
    make_qpsk(d, PLIB_FILTER_ROOT_COSINE, 0.35);
    const auto rx = receiver(d, true);
    const lib_design_evm_t clean = lib_design_evm_t::measure(d.wave.get_iq_data(), rx, d.map, d.sent);
    ASSERT_TRUE(clean.valid);
    EXPECT_EQ(clean.symbols, SYMBOLS);
    EXPECT_EQ(clean.symbol_errors, 0u);
    EXPECT_LT(clean.rms_percent, 0.5);

    // Noise for 30 dB at the symbol instants: the matched filter passes sigma^2 * sum h^2.
    const lib_iq_data_arr_t y = lib_design_evm_t::symbol_samples(d.wave.get_iq_data(), rx);
    // Signal becomes the mean power at the symbol instants, after the receiver's filter, because
    // that is where the ratio is set; taps becomes the filter's gain for white noise power.
    double signal = 0, taps = 0;
    for (const auto& z : y)
        signal += std::norm(z) / double(y.size());
    for (double h : *rx.matched)
        taps += h * h;
    // 30 dB is a power ratio of 1000, and the last 2 splits the noise between real and imaginary
    // parts. With signal 1 and taps 1, sigma is sqrt(0.0005), about 0.0224.
    const double sigma = std::sqrt(signal / 1000.0 / taps / 2.0);  // per component
    // A fixed seed makes the noise repeatable, so the tolerances below never meet an unlucky draw
    // at random.
    std::mt19937 gen(7);
    std::normal_distribution<double> n(0.0, sigma);
    lib_iq_data_arr_t noisy = d.wave.get_iq_data();
    for (auto& z : noisy)
        z += lib_cplx_t(n(gen), n(gen));
    const lib_design_evm_t e = lib_design_evm_t::measure(noisy, rx, d.map, d.sent);
    // Noise 30 dB down has an RMS amplitude of sqrt(1/1000) = 0.03162 of the signal, hence 3.162
    // percent. The margin is a tenth of that, roughly 0.9 dB, in line with the 1 dB allowed next.
    EXPECT_NEAR(e.rms_percent, 3.162, 0.316);
    EXPECT_NEAR(e.rms_db, -30.0, 1.0);
    EXPECT_GT(e.peak_percent, e.rms_percent);
}

TEST(lib_design_evm, gaussian_shaping_costs_evm_and_wrong_points_are_caught)
{
    design_t rc, gauss;
    make_qpsk(rc, PLIB_FILTER_ROOT_COSINE, 0.35);
    make_qpsk(gauss, PLIB_FILTER_GAUSSIAN, 0.3);
    const auto e_rc = lib_design_evm_t::measure(rc.wave.get_iq_data(), receiver(rc, true), rc.map, rc.sent);
    const auto e_g = lib_design_evm_t::measure(gauss.wave.get_iq_data(), receiver(gauss, false), gauss.map, gauss.sent);
    ASSERT_TRUE(e_g.valid);
    // The floor of 0.1 keeps the bound meaningful when the root-cosine figure is nearly zero: at
    // 0.02 percent the Gaussian design must still exceed 1 percent, not 0.2.
    EXPECT_GT(e_g.rms_percent, 10 * std::max(e_rc.rms_percent, 0.1));

    // Two points swapped in the receiver's map: those symbols are decided wrongly.
    lib_constellation_map_t swapped = rc.map;
    // Symbols 0 and 3 make up about half of a balanced sequence, so some 2000 of the 4000 should
    // be decided wrongly, well above the 1000 demanded below.
    std::swap(swapped.at(0), swapped.at(3));
    const auto e_w = lib_design_evm_t::measure(rc.wave.get_iq_data(), receiver(rc, true), swapped, rc.sent);
    EXPECT_GT(e_w.symbol_errors, SYMBOLS / 4);
    EXPECT_GT(e_w.rms_percent, 50.0);
}

TEST(lib_design_evm, nothing_to_measure_gives_no_figures)
{
    design_t d;
    make_qpsk(d, PLIB_FILTER_ROOT_COSINE, 0.35);
    const auto rx = receiver(d, true);
    lib_constellation_map_t with_nan = d.map;
    with_nan.at(1) = {NAN, 0};
    // Silence keeps the full waveform length, so the missing signal power alone has to make the
    // result invalid, not a shortage of samples.
    const lib_iq_data_arr_t silent(d.wave.get_iq_data().size());
    EXPECT_FALSE(lib_design_evm_t::measure({}, rx, d.map, d.sent).valid);
    EXPECT_FALSE(lib_design_evm_t::measure({lib_cplx_t(1, 0)}, rx, d.map, {}).valid);
    EXPECT_FALSE(lib_design_evm_t::measure(silent, rx, d.map, d.sent).valid);
    EXPECT_FALSE(lib_design_evm_t::measure(d.wave.get_iq_data(), rx, with_nan, d.sent).valid);
    EXPECT_FALSE(lib_design_evm_t::measure(d.wave.get_iq_data(), rx, {}, d.sent).valid);
}

TEST(lib_design_evm, every_family_with_fixed_points_is_measured_from_the_design)
{
    struct row_t {
        int32_t modulator;
        int32_t type;
        bool measured;
    };
    // A row marked false must come out invalid, which shows that a design without fixed points is
    // turned down instead of being given a meaningless figure.
    const row_t rows[] = {
        {0, PLIB_CONST_2ASK, true},  {0, PLIB_CONST_PR_ASK, true}, {0, PLIB_CONST_OQPSK, true},
        {0, PLIB_CONST_8PSK, true},  {0, PLIB_CONST_32APSK, true}, {0, PLIB_CONST_256QAM, true},
        {0, PLIB_CONST_DBPSK, true}, {0, PLIB_CONST_DQPSK, true}, {0, PLIB_CONST_PI4_DQPSK, true},
        {0, PLIB_CONST_PI8_D8PSK, true}, {0, PLIB_CONST_D16PSK, true}, {1, PLIB_CONST_MSK, false},
        {LIB_MODULATOR_CUSTOM, LIB_CONST_CUSTOM, true},  // a user's own points are fixed too
    };
    for (const auto& r : rows) {
        lib_modulation_config_t c;
        c.modulator_type = r.modulator;
        c.symbol_rate = 10000;
        c.oversampling_ratio = loopback::RATIO;
        c.data_source_type = 1;
        c.symbol_length = 1000;
        c.constellation_type = r.type;
        c.gray_enable = true;
        c.fsk_deviation = 2000;
        c.filter = {PLIB_FILTER_ROOT_COSINE, 0.35, 64};
        // These points differ in magnitude and do not sum to zero, so a reference built from a
        // regular constellation would not fit them.
        c.constellation_map = {{0, {1.0, 0.3}}, {1, {-0.7, 1.0}}, {2, {-1.0, -0.4}}, {3, {0.5, -1.0}}};
        lib_iq_waveform_t wave;
        bool ok = false;
        capture_stdout([&] {
            ok = wave.set_modulation_config(c);
            wave.generate();
        });
        // A refused configuration is tolerated only in a row that expects no measurement;
        // elsewhere it would leave the checks below judging the wrong design.
        ASSERT_TRUE(ok || !r.measured) << r.type;  // FSK takes only its own filters
        // Map, reference and receiver all come from the design here, unlike the tests above that
        // pass them in.
        const lib_design_evm_t e = lib_design_evm_t::of_design(wave.current());
        EXPECT_EQ(e.valid, r.measured) << r.type;
        if (!r.measured)
            continue;
        EXPECT_EQ(e.symbols, 1000u) << r.type;
        EXPECT_EQ(e.symbol_errors, 0u) << r.type;
        EXPECT_LT(e.rms_percent, 0.5) << r.type;
    }
}

TEST(lib_design_evm, a_differential_history_that_went_wrong_is_caught)
{
    const auto c = test_signals::design(PLIB_CONST_PI4_DQPSK, PLIB_FILTER_ROOT_COSINE, 0.35, loopback::RATIO, 1000);
    lib_iq_waveform_t wave;
    capture_stdout([&] {
        ASSERT_TRUE(wave.set_modulation_config(c));
        wave.generate();
    });
    const auto& m = wave.current();
    lib_design_evm_t::receiver_t rx;
    rx.matched = &m.get_filter_data();
    rx.ratio = loopback::RATIO;
    // A copy is altered, so the waveform still carries the right symbols and only the reference
    // goes wrong.
    lib_symbol_arr_t symbols = m.get_symbol_arr();
    symbols[500] = (symbols[500] + 1) % 4;  // one phase step off: every later point turns
    lib_iq_data_arr_t ref;
    // Differential symbols are phase increments, so the ideal points come from a running sum. The
    // changed increment stays in that sum from symbol 500 onwards.
    lib_constellation_dpsk_t::accumulate_phase(m.get_constellation_map(), 4, symbols, true, ref);
    const lib_design_evm_t e = lib_design_evm_t::measure_against(m.get_iq_data(), rx, m.get_constellation_map(), ref);
    ASSERT_TRUE(e.valid);
    // Of 1000 symbols, the 500 from index 500 on are turned; asking for more than 400 leaves some
    // margin while ruling out a single isolated error.
    EXPECT_GT(e.symbol_errors, 400u);
}
