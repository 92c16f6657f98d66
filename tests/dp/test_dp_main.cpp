#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "dp_main.h"
#include "lib_multitone.h"
#include "lib_multitone_phase.h"
#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "report_capture_qt.h"
#include "qt_test_access.h"

namespace {

plib_modulation_config_t qpsk_config()
{
    plib_modulation_config_t c;
    c.modulator_type = PLIB_MODULATOR_APSK_QAM;
    c.symbol_rate = 10000;
    c.oversampling_ratio = 4;
    c.data_source_type = 1;
    c.symbol_length = 100;
    c.constellation_type = PLIB_CONST_QPSK;
    c.filter = {PLIB_FILTER_ROOT_COSINE, 0.5, 8};
    return c;
}

plib_modulation_config_t multitone_config()
{
    plib_modulation_config_t c;
    c.modulator_type = PLIB_MODULATOR_MULTITONE;
    c.multitone.mode = true;
    c.multitone.sample_rate = 1e6;
    c.multitone.tone_number = 3;
    c.multitone.start_freq = 100e3;
    c.multitone.stop_freq = 200e3;
    return c;
}

class dp_main_test : public ::testing::Test {};

}  // namespace

TEST(dp_transfer, multitone_settings)
{
    plib_multitone_config_t in;
    in.mode = false;
    in.freq_spacing = 5e6;
    in.tone_number = 2;
    auto out = qt_test_access_t::transfer_multitone(in);
    EXPECT_EQ(out.start_freq, 1.25e6);
    EXPECT_EQ(out.stop_freq, 2.5e6);
    EXPECT_TRUE(out.tone_freq_arr.empty());

    in.mode = true;
    in.start_freq = 1e6;
    in.stop_freq = 2e6;
    in.tone_number = 3;
    in.notch_enable = true;
    in.notch_start_freq = 1.5e6;
    in.notch_stop_freq = 2e6;
    out = qt_test_access_t::transfer_multitone(in);
    EXPECT_EQ(out.tone_freq_arr, (std::vector<double>{1e6, 2e6}));

    in.tone_number = 1;  // a single tone sits at the start frequency
    out = qt_test_access_t::transfer_multitone(in);
    EXPECT_EQ(out.tone_freq_arr, std::vector<double>{1e6});
    in.notch_start_freq = 0.5e6;
    out = qt_test_access_t::transfer_multitone(in);
    EXPECT_TRUE(out.tone_freq_arr.empty());

    in.notch_start_freq = 2e6;  // stop not above start: no list
    out = qt_test_access_t::transfer_multitone(in);
    EXPECT_TRUE(out.tone_freq_arr.empty());
}

TEST(dp_transfer, modulation_settings)
{
    auto c = qpsk_config();
    c.fsk_deviation = 600000;
    c.constellation_type = PLIB_CONST_CUSTOM;
    c.modulator_type = PLIB_MODULATOR_CUSTOM;
    c.constellation_map = {{0, {1, 0}}, {1, {-1, 0}}};
    lib_modulation_config_t out;
    ASSERT_TRUE(qt_test_access_t::transfer(c, out));
    EXPECT_EQ(out.modulator_type, LIB_MODULATOR_CUSTOM);
    EXPECT_EQ(out.constellation_type, LIB_CONST_CUSTOM);
    EXPECT_EQ(out.constellation_map, c.constellation_map);
    EXPECT_EQ(out.fsk_deviation, 600000u);

    c.constellation_type = PLIB_CONST_QPSK;
    ASSERT_TRUE(qt_test_access_t::transfer(c, out));
    EXPECT_TRUE(out.constellation_map.empty());

    c.modulator_type = PLIB_MODULATOR_MULTITONE;
    EXPECT_EQ(capture_stdout([&] { EXPECT_FALSE(qt_test_access_t::transfer(c, out)); }),
              "dp_main_t::_transfer_modulation_config Report: Illegal modulatior type!\n");
}

TEST_F(dp_main_test, every_request_gets_exactly_one_result)
{
    dp_main_t* worker = dp_main_t::instance();
    QSignalSpy spy(worker, &dp_main_t::sig_waveform_data_ready);

    worker->update_waveform(qpsk_config());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<dp_waveform_arrays_t>().iq->size(), 400u);
    EXPECT_EQ(spy.at(0).at(0).value<dp_waveform_arrays_t>().spectrum->size(), 400u);  // one line a sample

    auto rejected = qpsk_config();
    rejected.oversampling_ratio = 1;
    rejected.filter.filter_type = PLIB_FILTER_HALF_SINE;
    capture_stdout([&] { worker->update_waveform(rejected); });
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<dp_waveform_arrays_t>().iq->size(), 400u);  // previous ratio kept

    capture_stdout([&] { worker->update_waveform(multitone_config()); });
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).value<dp_waveform_arrays_t>().iq->size(), 8192u);
    EXPECT_EQ(spy.at(2).at(0).value<dp_waveform_arrays_t>().spectrum->size(), 8192u);
}

TEST_F(dp_main_test, results_come_back_from_the_worker_thread)
{
    dp_main_t::start_thread();
    dp_main_t* worker = dp_main_t::instance();
    EXPECT_EQ(worker->thread(), dp_main_t::thread_instance());
    EXPECT_NE(worker->thread(), QThread::currentThread());

    QObject receiver;
    std::vector<size_t> sizes;
    QObject::connect(worker, &dp_main_t::sig_waveform_data_ready, &receiver,
                     [&](const dp_waveform_arrays_t& arrays) { sizes.push_back(arrays.iq->size()); });
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(worker, "update_waveform", Qt::QueuedConnection,
                                  Q_ARG(plib_modulation_config_t, qpsk_config()));
    // Results arrive queued in this thread, one per request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sizes.size() >= 3; }, 10000));
    // Stopping the thread finishes whatever it still had; anything it sent is then queued here.
    dp_main_t::stop_thread();
    QCoreApplication::processEvents();
    EXPECT_EQ(sizes, (std::vector<size_t>{400, 400, 400}));
}

TEST(dp_report, exception_block_is_coloured_and_names_the_handler)
{
    const QString text = capture_qt_message([] { qt_test_access_t::report_exception(42, "bad_alloc"); });
    EXPECT_EQ(text.toStdString(),
              "\x1b[0;31m [×] dp_main_t exec error: \n \x1b[0;31m --> LINE: \x1b[0m \x1b[1;34m 42 \x1b[0m \n "
              "\x1b[0;31m --> FUNC: \x1b[0m \x1b[1;34m update_waveform \x1b[0m \n \x1b[0;31m --> exception: "
              "\x1b[0m \x1b[1;34m bad_alloc \x1b[0m");
}

// With a window to feed, each result brings the charts' arrays, computed from the very
// samples sent with it; the axes are shared with the previous result while they fit.
TEST_F(dp_main_test, display_data_travels_with_each_result_and_shares_its_axes)
{
    dp_main_t* worker = dp_main_t::instance();
    std::vector<dp_display_data_t> shown;
    lib_iq_data_arr_t iq, spectrum;
    QObject receiver;
    QObject::connect(worker, &dp_main_t::sig_display_data_ready, &receiver,
                     [&](const dp_display_data_t& d) { shown.push_back(d); });
    QObject::connect(worker, &dp_main_t::sig_waveform_data_ready, &receiver,
                     [&](const dp_waveform_arrays_t& arrays) {
                         iq = *arrays.iq;
                         spectrum = *arrays.spectrum;
                     });
    worker->update_waveform(qpsk_config());
    EXPECT_TRUE(shown.empty());  // off unless a window asks
    worker->set_display_enabled(true);
    worker->update_waveform(qpsk_config());
    worker->update_waveform(qpsk_config());
    worker->set_display_enabled(false);
    ASSERT_EQ(shown.size(), 2u);
    const dp_display_data_t& d = shown.back();
    ASSERT_TRUE(d.matches(iq.size(), spectrum.size()));
    for (size_t k = 0; k < iq.size(); ++k) {
        ASSERT_EQ(d.i[int(k)], iq[k].real());
        ASSERT_EQ(d.q[int(k)], iq[k].imag());
    }
    for (size_t k = 0; k < spectrum.size(); ++k) {
        ASSERT_EQ(d.spectrum_db[int(k)], lib_common_t::get_cplx_db(spectrum[k]));
        ASSERT_EQ(d.spectrum_hz[int(k)], lib_fourier_transform_t::shifted_bin_frequency(k, spectrum.size(), 40000.0));
    }
    EXPECT_EQ(d.i_levels->range(d.i.constData(), 0, iq.size()).second,
              *std::max_element(d.i.begin(), d.i.end()));
    EXPECT_EQ(d.spectrum_hz.constData(), shown.front().spectrum_hz.constData());
}

// The result after next is written into the charts' arrays of the one before, once
// nothing else holds them; arrays somebody still holds are never written.
TEST_F(dp_main_test, display_arrays_are_recycled_only_when_let_go)
{
    dp_main_t* worker = dp_main_t::instance();
    dp_display_data_t shown;  // what the charts hold: the latest result only
    QObject receiver;
    QObject::connect(worker, &dp_main_t::sig_display_data_ready, &receiver,
                     [&](const dp_display_data_t& d) { shown = d; });
    worker->set_display_enabled(true);
    auto config = qpsk_config();
    worker->update_waveform(config);
    const dp_display_data_t kept = shown;  // a result somebody keeps
    const QVector<double> kept_i(kept.i.begin(), kept.i.end());  // a deep copy of it
    config.filter.filter_alpha = 0.3;
    worker->update_waveform(config);
    const double* second_i = shown.i.constData();
    const double* second_db = shown.spectrum_db.constData();
    worker->update_waveform(config);  // the first result's arrays are still kept: fresh ones
    EXPECT_NE(shown.i.constData(), kept.i.constData());
    EXPECT_EQ(kept.i, kept_i);
    config.filter.filter_alpha = 0.35;
    worker->update_waveform(config);  // the second's, which nobody holds any more
    EXPECT_EQ(shown.i.constData(), second_i);
    EXPECT_EQ(shown.spectrum_db.constData(), second_db);
    worker->set_display_enabled(false);
    // A recycled result carries its own samples, like a fresh one.
    lib_iq_data_arr_t iq, spectrum;
    lib_signal_figures_t figures;
    worker->compute_into(config, iq, spectrum, figures);
    ASSERT_TRUE(shown.matches(iq.size(), spectrum.size()));
    for (size_t k = 0; k < iq.size(); ++k) {
        ASSERT_EQ(shown.i[int(k)], iq[k].real());
        ASSERT_EQ(shown.q[int(k)], iq[k].imag());
    }
    for (size_t k = 0; k < spectrum.size(); ++k)
        ASSERT_EQ(shown.spectrum_db[int(k)], lib_common_t::get_cplx_db(spectrum[k]));
    // Its levels (made in recycled arrays too) answer as a scan of its own values.
    for (const auto& [levels, y] : {std::make_pair(shown.i_levels, shown.i), std::make_pair(shown.q_levels, shown.q),
                                    std::make_pair(shown.spectrum_levels, shown.spectrum_db)}) {
        ASSERT_TRUE(levels);
        const auto [lo, hi] = levels->range(y.constData(), 0, static_cast<size_t>(y.size()));
        EXPECT_EQ(lo, *std::min_element(y.begin(), y.end()));
        EXPECT_EQ(hi, *std::max_element(y.begin(), y.end()));
    }
    EXPECT_EQ(kept.i, kept_i);
}

// Arrays handed back are filled with the next result in place: the same values as into
// fresh memory, in the handed memory (no first touch of new pages).
TEST_F(dp_main_test, next_result_is_computed_into_the_arrays_handed_back)
{
    dp_main_t* worker = dp_main_t::instance();
    lib_iq_data_arr_t fresh_iq, fresh_spectrum, iq, spectrum;
    lib_signal_figures_t figures;
    worker->compute_into(qpsk_config(), fresh_iq, fresh_spectrum, figures);
    lib_iq_data_arr_t spare_iq(fresh_iq.size() + 7, lib_cplx_t(3.0, 3.0));
    lib_iq_data_arr_t spare_spectrum(fresh_spectrum.size(), lib_cplx_t(-1.0, 2.0));
    const lib_cplx_t* iq_memory = spare_iq.data();
    const lib_cplx_t* spectrum_memory = spare_spectrum.data();
    worker->give_spare_arrays(std::move(spare_iq), std::move(spare_spectrum));
    worker->compute_into(qpsk_config(), iq, spectrum, figures);
    EXPECT_EQ(iq.data(), iq_memory);
    EXPECT_EQ(spectrum.data(), spectrum_memory);
    EXPECT_EQ(iq, fresh_iq);
    EXPECT_EQ(spectrum, fresh_spectrum);
}

// The tone grid from its definition alone, through the worker's conversion and the generator:
// spacing mode puts N tones at k * spacing / (2N), k = 1..N; start/stop mode puts them evenly
// from start to stop; a notch removes those inside [notch start, notch stop). Each tone is a
// line on the nearest bin of the period, mirrored about 0 Hz unless single-sided.
TEST(dp_transfer, multitone_tone_grid_matches_its_definition)
{
    struct row_t {
        bool mode;
        double fs, spacing, start, stop;
        uint32_t tones;
        bool single, notch;
        double notch_start, notch_stop;
    };
    const row_t rows[] = {
        {false, 10e6, 1e6, 0, 0, 4, false, false, 0, 0},
        {false, 10e6, 2e6, 0, 0, 7, true, false, 0, 0},
        {true, 10e6, 0, 100e3, 1e6, 10, false, false, 0, 0},
        {true, 20e6, 0, 1e6, 4e6, 7, true, true, 1.9e6, 3e6},
    };
    for (const auto& r : rows) {
        plib_multitone_config_t in;
        in.mode = r.mode;
        in.sample_rate = r.fs;
        in.freq_spacing = r.spacing;
        in.start_freq = r.start;
        in.stop_freq = r.stop;
        in.tone_number = r.tones;
        in.single_side = r.single;
        in.notch_enable = r.notch;
        in.notch_start_freq = r.notch_start;
        in.notch_stop_freq = r.notch_stop;
        lib_multitone_t mt;
        capture_stdout([&] {
            mt.set_config(qt_test_access_t::transfer_multitone(in));
            mt.generate();
        });
        const auto& x = mt.get_iq_data();
        const long n = static_cast<long>(x.size());

        std::set<long> want;
        for (uint32_t i = 0; i < r.tones; ++i) {
            const double f = r.mode ? r.start + i * (r.stop - r.start) / (r.tones - 1)
                                    : (i + 1) * r.spacing / (2.0 * r.tones);
            if (r.notch && r.notch_start <= f && f < r.notch_stop)
                continue;
            const long k = std::lround(f * static_cast<double>(n) / r.fs);
            want.insert(k);
            if (!r.single)
                want.insert(-k);
        }
        lib_iq_data_arr_t spectrum;
        lib_fourier_transform_t::calc_spectrum(x, spectrum, true, 0);
        std::set<long> got;
        for (long k = 0; k < n; ++k)
            if (lib_common_t::get_cplx_db(spectrum[k]) > -100.0)
                got.insert(k - n / 2);
        EXPECT_EQ(got, want) << "mode " << r.mode << ", " << r.tones << " tones";
    }
}

TEST_F(dp_main_test, multitone_frequency_offset_moves_its_line)
{
    // One tone at 1 MHz on a 10 MS/s grid, moved by 123.4 kHz: the offset is rounded to the
    // grid of fs / N and the line sits exactly that far up.
    plib_modulation_config_t c;
    c.modulator_type = PLIB_MODULATOR_MULTITONE;
    c.multitone.mode = true;
    c.multitone.sample_rate = 10e6;
    c.multitone.tone_number = 1;
    c.multitone.single_side = true;
    c.multitone.start_freq = c.multitone.stop_freq = 1e6;
    c.impairments.enable = true;
    c.impairments.frequency_offset_hz = 123.4e3;
    lib_iq_data_arr_t iq, spectrum;
    lib_signal_figures_t figures;
    capture_stdout([&] { dp_main_t::instance()->compute_into(c, iq, spectrum, figures); });
    const long n = static_cast<long>(spectrum.size());
    ASSERT_EQ(n, static_cast<long>(iq.size()));
    const double df = 10e6 / static_cast<double>(n);
    long peak = 0;
    for (long k = 1; k < n; ++k)
        if (std::abs(spectrum[k]) > std::abs(spectrum[peak]))
            peak = k;
    const double applied = figures.impairments.frequency_offset_hz;
    EXPECT_DOUBLE_EQ(applied, std::round(123.4e3 / df) * df);
    EXPECT_DOUBLE_EQ(static_cast<double>(peak - n / 2) * df, std::round(1e6 / df) * df + applied);
}

// Crest factors of the phase plans on the generator's own grids: zero phases add up to
// 10 log10(L) for L lines; Newman stays near 2.6 dB on an evenly spaced one-sided comb; the
// low-crest plan stays well below random phases in every mode.
TEST(dp_transfer, multitone_phase_plans_and_their_crest_factors)
{
    struct row_t {
        bool band, single, notch;
        uint32_t tones;
    };
    std::vector<row_t> rows;
    for (uint32_t tones : {8u, 64u, 256u, 1024u})
        for (bool band : {false, true})
            for (bool single : {true, false})
                rows.push_back({band, single, tones == 64u && band, tones});
    for (const row_t& r : rows) {
        plib_multitone_config_t in;
        in.mode = r.band;
        in.sample_rate = 8.192e6;  // lines 125 Hz apart or a multiple of it
        in.tone_number = r.tones;
        in.single_side = r.single;
        in.freq_spacing = 2.0 * r.tones * 3000;  // spacing mode: tones 3 kHz apart, whole lines
        in.start_freq = 0.2e6;
        in.stop_freq = 3.3e6;  // band mode: uneven steps, each tone on its nearest line
        in.notch_enable = r.notch;
        in.notch_start_freq = 1e6;
        in.notch_stop_freq = 1.5e6;
        double crest[4];
        size_t lines = 0;
        for (int plan = 0; plan < 4; ++plan) {
            lib_multitone_t mt;
            capture_stdout([&] {
                mt.set_config(qt_test_access_t::transfer_multitone(in));
                mt.set_phase_plan(plan);
                mt.set_random_seed(11);
                mt.generate();
            });
            crest[plan] = lib_multitone_phase_t::crest_db(mt.get_iq_data());
            if (plan == lib_multitone_phase_t::ZERO) {
                lib_iq_data_arr_t s;
                lib_fourier_transform_t::fft(mt.get_iq_data(), s);
                double top = 0;
                for (const auto& z : s)
                    top = std::max(top, std::abs(z));
                lines = static_cast<size_t>(
                    std::count_if(s.begin(), s.end(), [top](const lib_cplx_t& z) { return std::abs(z) > 1e-6 * top; }));
            }
        }
        const std::string what = std::string(r.band ? "band" : "spacing") + (r.single ? " single" : " double") +
                                 (r.notch ? " notch " : " ") + std::to_string(r.tones);
        EXPECT_NEAR(crest[lib_multitone_phase_t::ZERO], 10 * std::log10(static_cast<double>(lines)), 0.01) << what;
        if (!r.band && r.single) {
            EXPECT_LE(crest[lib_multitone_phase_t::NEWMAN], 3.5) << what;
        }
        EXPECT_LE(crest[lib_multitone_phase_t::LOW_CREST], 4.0) << what;
        if (r.tones >= 64) {
            EXPECT_LE(crest[lib_multitone_phase_t::LOW_CREST], crest[lib_multitone_phase_t::RANDOM] - 2.0) << what;
        }
    }
}
