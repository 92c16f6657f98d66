/*
 * Drives a view model through its setters and checks the values it settles on, the signals it
 * sends and how computed samples reach it. The range tests change one setting and read the limits
 * and values of those that depend on it, with a signal log or a list of notices where an
 * announcement matters. The last three tests follow results: through the worker thread, delivered
 * by hand, and into an exported file. With the thread in use, it is started and the model
 * connected before preset(), which already asks for a first result.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

#include "dp_main.h"
#include "vm_main.h"
#include "vm_test_util.h"
#include "qt_test_access.h"

namespace {

// Records the order in which the view model's signals fire.
struct signal_log_t {
    QStringList entries;
    // The lambdas hold the log's address, so the log must stay in place while the model sends
    // signals. A cleared mark is logged as "blink-off", a separate entry, so looking for "blink"
    // finds a mark that was set.
    explicit signal_log_t(vm_main_t* vm)
    {
        QObject::connect(vm, &vm_main_t::sig_update_ui, [this] { entries.append("ui"); });
        QObject::connect(vm, &vm_main_t::sig_blink, [this](bool s) { entries.append(s ? "blink" : "blink-off"); });
        QObject::connect(vm, &vm_main_t::sig_update_constellation, [this] { entries.append("constellation"); });
        QObject::connect(vm, &vm_main_t::sig_update_fsk_dev_table_data, [this] { entries.append("fsk"); });
    }
    QStringList names() const { return entries; }
    void clear() { entries.clear(); }
};

}  // namespace

// These are the values without preset(): 100 symbols here, where the preset gives 512.
TEST(vm_main, constructor_values)
{
    test_vm_t vm;
    EXPECT_EQ(vm.m_symbolLength.value, 100u);
    EXPECT_EQ(vm.m_symbolRate.max, 4000000000ULL);
    EXPECT_EQ(vm.m_oversampling.value, 2u);
    EXPECT_EQ(vm.m_oversampling.max, 32u);
    EXPECT_EQ(vm.m_fskDeviation.value, 400.0);
    EXPECT_EQ(vm.m_customConstellationName, "NewCustom");
    EXPECT_FALSE(vm.m_blinkState);
}

// A setter has three outcomes. A request clamped to the present value refreshes the views without
// a mark, a real change sends the mark and then the refresh, and a request equal to the present
// value sends nothing.
TEST(vm_main, clamping_and_change_marks)
{
    test_vm_t vm;
    signal_log_t log(&vm);
    vm.set_symbol_length(50);
    EXPECT_EQ(vm.m_symbolLength.value, 100u);
    EXPECT_TRUE(log.names().contains("ui"));
    EXPECT_FALSE(log.names().contains("blink"));  // clamped to the value it had: nothing changed
    log.clear();
    vm.set_symbol_length(200000);
    EXPECT_EQ(vm.m_symbolLength.value, 100000u);
    ASSERT_GE(log.entries.size(), 2);
    // Compares the first two entries, since further signals may follow them.
    EXPECT_EQ(log.names().mid(0, 2), (QStringList{"blink", "ui"}));
    EXPECT_TRUE(vm.m_blinkState);
    log.clear();
    vm.set_symbol_length(100000);
    EXPECT_TRUE(log.entries.isEmpty());  // equal value: nothing at all

    // Filter type 2 gives the alpha a range of 0.01 to 1. NaN compares false with both limits, so
    // it needs its own treatment to end at the lower one; the infinities go to the limit on their
    // side.
    vm.set_filter_type(2);
    vm.set_filter_alpha(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(vm.m_filterAlpha.value, 0.01);
    vm.set_filter_alpha(std::numeric_limits<double>::infinity());
    EXPECT_EQ(vm.m_filterAlpha.value, 1.0);
    vm.set_fsk_deviation(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(vm.m_fskDeviation.value, 0.0);
}

TEST(vm_main, symbol_rate_and_oversampling_ranges)
{
    test_vm_t vm;
    EXPECT_EQ(vm.m_symbolRate.min, 250u);
    vm.set_symbol_rate(4000000000ULL);
    EXPECT_EQ(vm.m_symbolRate.value, 4000000000ULL);
    // The sample rate stays within 8 GHz and the outcome does not depend on the order the
    // two are set in: the symbol rate keeps its value, the oversampling yields, and says so.
    QStringList said;
    QObject::connect(&vm, &vm_main_t::sig_adjusted, [&said](const QString& t) { said << t; });
    // At 4 GHz the limit leaves 8e9 / 4e9 = 2, so a request for 32 ends at 2.
    vm.set_oversampling(32);
    EXPECT_EQ(vm.m_oversampling.max, 2u);
    EXPECT_EQ(vm.m_oversampling.value, 2u);
    for (const bool rate_first : {true, false}) {
        // The rate comes down first: at the 1 GHz left by the first round, a ratio of 16 would be
        // cut to 8.
        vm.set_symbol_rate(1000000);
        vm.set_oversampling(16);
        said.clear();
        if (rate_first) {
            vm.set_symbol_rate(1000000000);
            vm.set_oversampling(32);
        } else {
            vm.set_oversampling(32);
            vm.set_symbol_rate(1000000000);
        }
        EXPECT_EQ(vm.m_symbolRate.value, 1000000000u) << rate_first;
        EXPECT_EQ(vm.m_oversampling.value, 8u) << rate_first;
        EXPECT_EQ(vm.m_oversampling.max, 8u);
        // In this order the 32 was already accepted and is taken back when the rate rises, which
        // must give exactly one notice. With the rate first, the notices are not checked.
        if (!rate_first) {
            ASSERT_EQ(said.size(), 1);
            EXPECT_EQ(said[0], "Oversampling lowered to 8: symbol rate × oversampling is at most 8 GS/s");
        }
    }
    EXPECT_EQ(vm.m_symbolRate.max, 4000000000u);  // what the smallest oversampling allows
    // Half Sine's floor of 8 lowers a rate beyond 1 GHz, named.
    vm.set_symbol_rate(4000000000ULL);
    said.clear();
    vm.set_apsk_qam_modulation(4);
    // Half Sine needs the OQPSK type chosen just before. Its floor lifts the ratio from 2 to 8,
    // and 8e9 / 8 leaves 1 GHz for the rate.
    vm.set_filter_type(4);
    EXPECT_EQ(vm.m_oversampling.value, 8u);
    EXPECT_EQ(vm.m_symbolRate.value, 1000000000u);
    EXPECT_TRUE(said.join("|").contains("Symbol Rate lowered to 1000000000")) << said.join("|").toStdString();
    // Dropping Half Sine lifts the floor of 8, without which the ratio of 2 below could not be
    // set.
    vm.set_filter_type(0);
    vm.set_apsk_qam_modulation(PLIB_CONST_16QAM);

    vm.set_symbol_rate(1000000);
    vm.set_oversampling(2);
    // 1 MHz times 2 is a sample rate of 2 MHz, and 0.8 of that is the 1.6 MHz limit.
    EXPECT_EQ(vm.m_fskDeviation.max, 1600000.0);
    EXPECT_FALSE(vm.m_fskDeviation.enabled);  // family 0
}

TEST(vm_main, filter_rules)
{
    test_vm_t vm;
    signal_log_t log(&vm);
    vm.set_filter_type(4);  // Half Sine refused outside OQPSK
    EXPECT_EQ(vm.m_filterType, 0);
    // A refused filter still refreshes the views, without a mark, so they can show the filter that
    // was kept.
    EXPECT_EQ(log.names(), QStringList{"ui"});

    vm.set_apsk_qam_modulation(4);  // OQPSK
    vm.set_oversampling(3);          // odd refused
    EXPECT_EQ(vm.m_oversampling.value, 2u);
    vm.set_filter_type(4);
    EXPECT_EQ(vm.m_filterType, 4);
    EXPECT_EQ(vm.m_oversampling.min, 8u);
    EXPECT_EQ(vm.m_oversampling.value, 8u);
    EXPECT_FALSE(vm.m_filterAlpha.enabled);
    EXPECT_FALSE(vm.m_filterLength.enabled);

    // Type 3 brings the alpha back into use with a range of its own, and the value is expected at
    // its lower end.
    vm.set_filter_type(3);
    EXPECT_TRUE(vm.m_filterAlpha.enabled);
    EXPECT_EQ(vm.m_filterAlpha.min, 0.1);
    EXPECT_EQ(vm.m_filterAlpha.max, 5.0);
    EXPECT_EQ(vm.m_filterAlpha.value, 0.1);
    // The filter may not be longer than the symbols: with 300 symbols, a request for 600 ends at
    // 300.
    vm.set_symbol_length(300);
    EXPECT_EQ(vm.m_filterLength.max, 300u);
    vm.set_filter_length(600);
    EXPECT_EQ(vm.m_filterLength.value, 300u);
}

TEST(vm_main, msk_forces_gaussian_and_disables_the_deviation)
{
    test_vm_t vm;
    vm.set_filter_type(2);
    vm.set_modulation_type(1);
    EXPECT_TRUE(vm.m_fskDeviation.enabled);
    EXPECT_EQ(vm.m_bitsPerSymbol, 1u);
    vm.set_mfsk_modulation(25);
    EXPECT_EQ(vm.m_filterType, 3);
    EXPECT_EQ(vm.m_filterAlpha.min, 0.1);
    EXPECT_FALSE(vm.m_fskDeviation.enabled);
    // While MSK is selected, a request for another filter is turned back to Gaussian.
    vm.set_filter_type(1);
    EXPECT_EQ(vm.m_filterType, 3);
    // Type 26 carries two bits per symbol, so the deviation table must hold 2^2 = 4 entries.
    vm.set_mfsk_modulation(26);
    EXPECT_EQ(vm.m_bitsPerSymbol, 2u);
    EXPECT_EQ(vm.m_fskDevTable.size(), 4u);
    EXPECT_EQ(vm.m_fskDevTable.at(2).real(), 1.0);
}

TEST(vm_main, multitone_ranges_and_dragging)
{
    test_vm_t vm;
    vm.set_multitone_sample_rate(10e6);
    EXPECT_EQ(vm.m_multitoneStartFreq.max, 10e6 / 2.56);
    EXPECT_EQ(vm.m_multitoneFreqSpacing.max, 10e6 / 1.28);
    // Start and stop push each other so that start stays at or below stop. A start of 2 MHz lifts
    // the stop from 1 to 2 MHz, and a stop of 0.5 MHz pulls the start down.
    vm.set_multitone_stop_freq(1e6);
    vm.set_multitone_start_freq(2e6);
    EXPECT_EQ(vm.m_multitoneStopFreq.value, 2e6);
    vm.set_multitone_stop_freq(0.5e6);
    EXPECT_EQ(vm.m_multitoneStartFreq.value, 0.5e6);
    // The clamp comes before the push: 9 MHz becomes 10e6 / 2.56 = 3.90625 MHz, and the stop moves
    // to that value, not to 9 MHz.
    vm.set_multitone_start_freq(9e6);  // beyond its range
    EXPECT_EQ(vm.m_multitoneStartFreq.value, 10e6 / 2.56);
    EXPECT_EQ(vm.m_multitoneStopFreq.value, 10e6 / 2.56);

    EXPECT_EQ(vm.m_multitoneNotchStopFreq.max, 5e6);
    vm.set_multitone_notch_stop_freq(1e6);
    vm.set_multitone_notch_start_freq(3e6);
    EXPECT_EQ(vm.m_multitoneNotchStopFreq.value, 3e6);
    // The notch limit is half the sample rate. Both edges stood at 3 MHz, so both have to come
    // down, and their order must hold afterwards.
    vm.set_multitone_sample_rate(2e6);  // notch range shrinks to 1 MHz
    EXPECT_EQ(vm.m_multitoneNotchStopFreq.value, 1e6);
    EXPECT_LE(vm.m_multitoneNotchStartFreq.value, vm.m_multitoneNotchStopFreq.value);
}

TEST(vm_main, custom_constellation_and_name)
{
    test_vm_t vm;
    const lib_constellation_map_t map = {{0, {1, 0}}, {1, {-1, 0}}, {2, {0, 1}}, {3, {0, -1}}};
    vm.set_custom_constellation(map);
    vm.set_modulation_type(3);
    EXPECT_EQ(vm.m_bitsPerSymbol, 2u);
    EXPECT_EQ(vm.get_constellation_map(), map);
    signal_log_t log(&vm);
    vm.set_custom_constellation(map);
    EXPECT_TRUE(log.entries.isEmpty());
    // Commas separate the fields of the waveform header, so they are dropped from the name. A new
    // name refreshes the views without marking the samples as out of date.
    vm.set_custom_constellation_name("My, new, map");
    EXPECT_EQ(vm.m_customConstellationName, "My new map");
    EXPECT_EQ(log.names(), QStringList{"ui"});
    EXPECT_EQ(vm.build_config().constellation_type, PLIB_CONST_CUSTOM);
    EXPECT_EQ(vm.build_config().constellation_map, map);
}

TEST(vm_main, preset_then_updates_deliver_whole_results_through_the_worker_thread)
{
    dp_main_t::start_thread();
    test_vm_t vm;
    vm.connect_worker();
    QSignalSpy result(&vm, &vm_main_t::sig_update_waveform_data);
    QSignalSpy blink(&vm, &vm_main_t::sig_blink);
    // When the views are told, the figures and the charts' arrays (sent after the samples)
    // belong to the result on show.
    int complete_when_told = 0;
    // Counts the complete results and leaves the comparison to the end, where the count must equal
    // the number of results. A result that was shown too early would leave it short.
    QObject::connect(&vm, &vm_main_t::sig_update_waveform_data, [&vm, &complete_when_told] {
        const size_t n = vm.m_iqData.size();
        complete_when_told += vm.m_signalFigures.valid && vm.m_display.matches(n, vm.m_spectrumData.size()) &&
                              vm.m_display.i.size() == static_cast<int>(n);
    });
    vm.preset();
    EXPECT_FALSE(vm.m_blinkState);
    EXPECT_FALSE(blink.last().at(0).toBool());
    const plib_modulation_config_t c = vm.build_config();
    EXPECT_EQ(c.constellation_type, PLIB_CONST_16QAM);
    EXPECT_EQ(c.symbol_rate, 1000000u);
    EXPECT_EQ(c.filter.filter_type, PLIB_FILTER_ROOT_COSINE);
    EXPECT_EQ(c.filter.filter_length, 32u);
    EXPECT_EQ(c.data_source_type, 1);
    ASSERT_TRUE(result.wait(10000));
    // 512 symbols times oversampling 2 give 1024 samples, and 1 MHz times 2 gives the 2 MHz sample
    // rate.
    EXPECT_EQ(vm.m_iqData.size(), 1024u);
    EXPECT_EQ(vm.m_spectrumData.size(), 1024u);
    EXPECT_EQ(vm.get_sample_rate(), 2e6);
    // Two more in flight at once: each result still arrives whole, in order.
    vm.set_symbol_length(600);
    vm.update();
    vm.set_symbol_length(700);
    vm.update();
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result.count() >= 3; }, 10000));
    dp_main_t::stop_thread();  // whatever else it sent is now queued here
    QCoreApplication::processEvents();
    EXPECT_EQ(result.count(), 3);
    EXPECT_EQ(complete_when_told, 3);
    // 700 symbols times 2: the samples on show belong to the last request, not to the 600 before
    // it.
    EXPECT_EQ(vm.m_iqData.size(), 1400u);
}

// The charts' arrays follow the samples: the result is shown when they come, with them
// only if they belong to the arrays that came before them.
TEST(vm_main, result_is_shown_when_its_chart_arrays_follow)
{
    test_vm_t vm;
    vm.connect_worker();
    QSignalSpy told(&vm, &vm_main_t::sig_update_waveform_data);
    // The two arrays differ in length, so matches(4, 8) would fail if samples and spectrum were
    // mixed up.
    const lib_iq_data_arr_t iq(4, lib_cplx_t(0.5, -0.5)), spectrum(8, lib_cplx_t(1.0, 0.0));
    const dp_display_data_t fits = dp_display_data_t::prepare(iq, spectrum, 1e6);
    // Prepared from five samples, so it cannot belong to the four that are delivered below.
    const dp_display_data_t other = dp_display_data_t::prepare(lib_iq_data_arr_t(5), spectrum, 1e6);
    auto arrive = [&vm](const lib_iq_data_arr_t& a, const lib_iq_data_arr_t& b) {
        dp_waveform_arrays_t arrays;  // the worker's arrays, handed over
        *arrays.iq = a;
        *arrays.spectrum = b;
        qt_test_access_t::waveform_data(vm, arrays);
    };

    qt_test_access_t::display_data(vm, fits);  // no samples waiting for it
    EXPECT_EQ(told.count(), 0);
    arrive(iq, spectrum);
    EXPECT_EQ(told.count(), 0);
    qt_test_access_t::display_data(vm, fits);
    ASSERT_EQ(told.count(), 1);
    EXPECT_TRUE(vm.m_display.matches(4, 8));
    EXPECT_EQ(vm.m_iqData, iq);

    // Chart arrays that do not fit still end the wait: the views are told once, without them. The
    // fitting set that comes afterwards finds no samples waiting and is ignored.
    arrive(iq, spectrum);
    qt_test_access_t::display_data(vm, other);
    ASSERT_EQ(told.count(), 2);
    EXPECT_FALSE(vm.m_display.matches(4, 8));  // the views fall back to the arrays themselves
    qt_test_access_t::display_data(vm, fits);
    EXPECT_EQ(told.count(), 2);
}

TEST(vm_main, files_never_hold_new_settings_over_old_samples)
{
    QTemporaryDir dir;
    // In the window (the worker in its thread) and on the command line (no thread).
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "worker thread" : "no thread");
        if (threaded)
            dp_main_t::start_thread();
        test_vm_t vm;
        if (threaded)
            vm.connect_worker();
        vm.preset();
        // With the thread, the preset's 512 × 2 samples arrive through the event loop and must be
        // awaited. Without it, compute_now has them ready on return.
        if (threaded)
            ASSERT_TRUE(QTest::qWaitFor([&] { return vm.m_iqData.size() == 1024; }, 10000));
        else
            vm.compute_now();
        // Changed without Update: the export computes the design first.
        vm.set_symbol_length(1000);
        // 1000 symbols times 4 give 4000 samples, which cannot be confused with the 1024 computed
        // earlier.
        vm.set_oversampling(4);
        ASSERT_TRUE(vm.m_blinkState);
        const QString path = dir.filePath(threaded ? "t.ARB" : "n.ARB");
        ASSERT_TRUE(vm.export_waveform_data_to(path));
        EXPECT_FALSE(vm.m_blinkState);
        EXPECT_EQ(vm.m_iqData.size(), 4000u);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Seven is the length of "IQData,", so end is the first byte of the samples. Each takes 4
        // bytes, two 16-bit parts, which makes 16000 bytes for 4000 samples.
        const int end = bytes.indexOf("IQData,") + 7;
        const QByteArray header = bytes.left(end);
        EXPECT_TRUE(header.contains(",SymbolLength,1000,")) << header.toStdString();
        EXPECT_TRUE(header.contains(",DataLength,4000,")) << header.toStdString();
        EXPECT_EQ(bytes.size() - end, 4000 * 4);
        if (threaded)
            dp_main_t::stop_thread();
    }
}
