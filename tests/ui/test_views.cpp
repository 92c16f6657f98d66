/*
 * Feeds the signal views with synthetic data whose picture can be worked out by hand, then reads
 * back curves, axis ranges, labels, readouts and pixels. Most tests build their own view and hand
 * it data directly. The last one goes through the process-wide view model instead: it fills the
 * model's data, emits the update signal and looks at what the views took, so it has to empty that
 * data again at the end. Views are also given empty data after real data, since an old picture
 * must not remain.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <cmath>
#include <random>

#include "dp_display_data.h"
#include "lib_fourier_transform.h"
#include "lib_signal_figures.h"
#include "ui_ccdf_view.h"
#include "ui_eye_diagram_view.h"
#include "ui_fft_spectrum_view.h"
#include "ui_iq_waveform_view.h"
#include "ui_vchart_axis_item.h"
#include "ui_vchart_curve_item.h"
#include "ui_vchart_image_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_readout.h"
#include "ui_vchart_view_box.h"
#include "vm_main.h"

TEST(spectrum_view, a_tone_is_drawn_at_its_frequency)
{
    // 1 kHz sample rate, 64 samples, a tone on bin 5 (78.125 Hz) and one at -12 bins.
    const double fs = 1000;
    const size_t n = 64;
    for (int bin : {5, -12, 0}) {
        lib_iq_data_arr_t x(n);
        // A whole number of cycles in the 64 samples puts all the energy into one bin, so the peak
        // sits exactly on bin * fs / n: -12 gives -187.5 Hz. The amplitude of 1 makes that peak 0
        // dB.
        for (size_t j = 0; j < n; ++j)
            x[j] = std::polar(1.0, 2 * M_PI * bin * double(j) / n);
        lib_iq_data_arr_t spectrum_out;
        lib_fourier_transform_t::calc_spectrum(x, spectrum_out, true, 0);
        ui_fft_spectrum_view_t view;
        view.show_spectrum(spectrum_out, fs);
        const auto& xs = view.curve()->x_data();
        const auto& ys = view.curve()->y_data();
        const int peak = int(std::max_element(ys.begin(), ys.end()) - ys.begin());
        EXPECT_DOUBLE_EQ(xs[peak], bin * fs / n) << bin;
        EXPECT_DOUBLE_EQ(ys[peak], 0.0);
    }
    // Frequencies start at minus half the rate: 16 bins over 1600 Hz are 100 Hz apart, so index 0
    // is -800 Hz and index 15 is 700 Hz. Plus 800 Hz has no bin of its own.
    EXPECT_EQ(ui_fft_spectrum_view_t::bin_frequency(0, 16, 1600), -800.0);
    EXPECT_EQ(ui_fft_spectrum_view_t::bin_frequency(15, 16, 1600), 700.0);

    ui_fft_spectrum_view_t view;
    // Sixteen zeros have no finite logarithm, so they are drawn at the -120 dB floor.
    view.show_spectrum(lib_iq_data_arr_t(16), 1600);
    EXPECT_EQ(view.curve()->y_data().front(), -120.0);
    view.show_spectrum({}, 1600);
    EXPECT_TRUE(view.curve()->is_empty());
}

TEST(iq_view, time_axes_are_linked_and_refit_on_new_data)
{
    ui_iq_waveform_view_t view;
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    lib_iq_data_arr_t samples(1000);
    // Q has half the amplitude of I, which keeps the two fitted y ranges apart for the check that
    // only the time axes are linked.
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = {std::cos(k * 0.1), 0.5 * std::sin(k * 0.1)};
    view.show_samples(samples);
    ui_vchart_view_box_t* vb_i = view.i_plot()->plot_item()->get_view_box();
    ui_vchart_view_box_t* vb_q = view.q_plot()->plot_item()->get_view_box();
    EXPECT_EQ(vb_i->range().x_max, 999.0);
    vb_i->zoom_about({500, 0}, 0.5, 0.5);
    EXPECT_EQ(vb_q->range().x_min, vb_i->range().x_min);
    EXPECT_EQ(vb_q->range().x_max, vb_i->range().x_max);
    EXPECT_NE(vb_q->range().y_max, vb_i->range().y_max);  // y ranges stay their own
    const double y_before = vb_i->range().y_max;
    vb_i->zoom_about({500, 0}, 1.0, 0.5);  // y mouse flag off: y unchanged
    EXPECT_EQ(vb_i->range().y_max, y_before);

    // New data drops the zoom: both time axes return to 0..999 and automatic ranging is on again.
    view.show_samples(samples);
    EXPECT_EQ(vb_i->range().x_min, 0.0);
    EXPECT_EQ(vb_q->range().x_max, 999.0);
    EXPECT_TRUE(vb_q->auto_range_x());

    // The sample under the mouse, and the time axis in seconds at 1 MS/s (round in µs).
    view.set_sample_rate(1e6);
    view.set_time_in_seconds(false);
    QApplication::processEvents();
    // The mouse position is rounded to a whole pixel, and 1000 samples share fewer than 800
    // pixels, so the readout may name a neighbour of sample 250. Only the leading "Sample 25" is
    // therefore compared.
    view.i_readout()->show_at(vb_i->mapper().to_pixel(250, 0).toPoint());
    EXPECT_TRUE(view.i_readout()->text().startsWith("Sample 25")) << view.i_readout()->text().toStdString();
    EXPECT_TRUE(view.i_readout()->text().contains(" μs), I ")) << view.i_readout()->text().toStdString();
    ui_vchart_axis_item_t* bottom = view.q_plot()->plot_item()->get_axis(Qt::BottomEdge);
    EXPECT_EQ(bottom->label(), "Sample");
    EXPECT_TRUE(bottom->tick_labels().contains("500"));
    // Only the labels change with the unit: at 1 MS/s sample 500 is 500 μs, while the tick keeps
    // its place at index 500 because the curve is still plotted over indices.
    view.set_time_in_seconds(true);
    EXPECT_EQ(bottom->label(), "Time(s)");
    EXPECT_TRUE(bottom->tick_labels().contains("500 μ")) << bottom->tick_labels().join(",").toStdString();
    const QVector<double> at = bottom->tick_values();  // still placed on sample indices
    EXPECT_TRUE(std::any_of(at.begin(), at.end(), [](double v) { return std::fabs(v - 500.0) < 1e-6; }));
    view.set_sample_rate(0);  // no rate: samples, whatever was asked
    EXPECT_EQ(bottom->label(), "Sample");
    view.i_readout()->show_at(vb_i->mapper().to_pixel(-50, 0).toPoint());
    EXPECT_TRUE(view.i_readout()->text().isEmpty());
}

TEST(ccdf_view, curve_and_reference_on_a_logarithmic_percent_axis)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> g;
    lib_iq_data_arr_t noise(100000);
    for (auto& z : noise)
        z = {g(rng), g(rng)};
    const lib_signal_figures_t f = lib_signal_figures_t::compute(noise, {}, 1.0);
    ui_ccdf_view_t view;
    view.resize(800, 500);
    view.show();
    view.show_figures(f, noise.size());
    const auto& ys = view.curve()->y_data();
    ASSERT_EQ(size_t(ys.size()), f.ccdf_curve_pct.size());
    EXPECT_EQ(view.curve()->x_data()[10], 10 * lib_signal_figures_t::CCDF_CURVE_STEP_DB);
    // The reference is exp(-1) at the mean and stops at one sample's share.
    const auto& ref = view.reference()->y_data();
    EXPECT_NEAR(ref.front(), 100.0 * std::exp(-1.0), 1e-9);
    EXPECT_GE(ref.back(), 100.0 / noise.size());
    // The reference ends where exp(-r) falls to one sample in 100 000: r = ln(100000) = 11.51, or
    // 10.61 dB above the mean. The tolerance leaves room for the curve's step.
    EXPECT_NEAR(view.reference()->x_data().back(), 10 * std::log10(std::log(double(noise.size()))), 0.06);
    // Noise follows its reference: compare where both exist.
    for (int k = 0; k < std::min(ys.size(), ref.size()); k += 20) {
        // Below 0.1 % fewer than about 100 of the 100 000 samples are left, too few for the
        // measured share to stay within 10 % of the reference.
        if (ref[k] > 0.1) {
            EXPECT_NEAR(ys[k] / ref[k], 1.0, 0.1) << k;
        }
    }
    ui_vchart_view_box_t* vb = view.plot()->plot_item()->get_view_box();
    // With the log mode on, the vertical range holds powers of ten of the percentage, not the
    // percentage itself.
    EXPECT_TRUE(vb->log_mode(Qt::Vertical));
    EXPECT_EQ(vb->range().y_max, 2.0);   // 100 %
    EXPECT_EQ(vb->range().y_min, -3.0);  // one sample of 100 000 is 0.001 %
    EXPECT_EQ(vb->range().x_max, 11.0);  // noise reaches 10.6 dB here: whole decibels
    EXPECT_EQ(view.plot()->plot_item()->get_axis(Qt::BottomEdge)->tick_labels(),
              QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
    // The readout snaps to a point of the curve: 3.01 dB is reported as 3.00 dB. Left of 0 dB
    // there is no point and the text is empty.
    const QString at3 = view.readout_at(3.01);
    EXPECT_TRUE(at3.startsWith("3.00 dB: ")) << at3.toStdString();
    EXPECT_TRUE(at3.contains("% of samples (noise ")) << at3.toStdString();
    EXPECT_TRUE(view.readout_at(-1).isEmpty());
    view.show_figures({}, 0);
    EXPECT_TRUE(view.curve()->is_empty());
    EXPECT_TRUE(view.reference()->is_empty());
}

TEST(eye_view, density_images_over_two_symbols)
{
    const uint32_t sps = 8;
    lib_iq_data_arr_t x(4000);
    for (size_t j = 0; j < x.size(); ++j)  // a slow ramp on I, a constant on Q
        x[j] = {std::sin(2 * M_PI * double(j) / 37.0), -0.25};
    const lib_eye_diagram_t eye = lib_eye_diagram_t::compute(x, sps);
    ui_eye_diagram_view_t view;
    view.resize(800, 600);
    view.show();
    view.show_eye(eye);
    EXPECT_TRUE(view.note()->isHidden());
    const QImage& q = view.q_image()->image();
    ASSERT_EQ(q.width(), int(eye.width));
    ASSERT_EQ(q.height(), int(eye.height));
    // Q lies on one row: that row is bright across, the rest black.
    const int q_row = int((eye.v_max + 0.25) / (eye.v_max - eye.v_min) * (eye.height - 1) + 0.5);
    // Row 0 is v_max, so q_row is the distance of -0.25 from the top, scaled to the image height.
    // The dark pixel is taken from row 5, or near the bottom when Q's own row lies within the top
    // eleven.
    for (int c = 0; c < q.width(); c += 7) {
        EXPECT_NE(q.pixel(c, q_row), qRgb(0, 0, 0)) << c;
        EXPECT_EQ(q.pixel(c, q_row > 10 ? 5 : eye.height - 5), qRgb(0, 0, 0)) << c;
    }
    ui_vchart_view_box_t* vb = view.i_plot()->plot_item()->get_view_box();
    // The time axis counts symbols: two of them, from half a symbol before the first to half a
    // symbol after the second.
    EXPECT_EQ(vb->range().x_min, -0.5);
    EXPECT_EQ(vb->range().x_max, 1.5);
    EXPECT_EQ(vb->range().y_max, eye.v_max);
    // The busiest pixel is the brightest.
    std::vector<uint32_t> counts = {0, 1, 10, 1000};
    const QImage ramp = ui_eye_diagram_view_t::density_image(counts, 4, 1);
    EXPECT_EQ(ramp.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_LT(qGray(ramp.pixel(1, 0)), qGray(ramp.pixel(2, 0)));
    EXPECT_EQ(ramp.pixel(3, 0), qRgb(255, 255, 255));
    // An empty eye has nothing to draw: the plots give way to the note.
    view.show_eye({});
    EXPECT_FALSE(view.note()->isHidden());
    EXPECT_TRUE(view.i_plot()->isHidden());
}

// A computed result brings prepared arrays: the views take them as they are (shared, with
// their levels); without them (a recalled file) the views compute their own.
TEST(views, take_the_workers_prepared_arrays_when_they_belong_to_the_data)
{
    vm_main_t* vm = vm_main_t::instance();
    lib_iq_data_arr_t samples(5000);
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = {std::cos(k * 0.01), std::sin(k * 0.02)};
    lib_iq_data_arr_t spectrum;
    lib_fourier_transform_t::calc_spectrum(samples, spectrum, true, 0);
    // Both views must exist before the signal is emitted, since it is the signal that makes them
    // fetch the data.
    ui_fft_spectrum_view_t spectrum_view;
    ui_iq_waveform_view_t iq_view;
    vm->m_iqData = samples;
    vm->m_spectrumData = spectrum;
    vm->m_display = dp_display_data_t::prepare(samples, spectrum, vm->get_sample_rate());
    emit vm->sig_update_waveform_data();
    // Comparing addresses, not values, proves that the curve shares the prepared array instead of
    // copying it.
    EXPECT_EQ(spectrum_view.curve()->y_data().constData(), vm->m_display.spectrum_db.constData());
    EXPECT_NE(spectrum_view.curve()->levels(), nullptr);
    EXPECT_EQ(iq_view.q_curve()->y_data().constData(), vm->m_display.q.constData());
    EXPECT_NE(iq_view.i_curve()->levels(), nullptr);
    // This copy keeps the values alive after m_display is cleared, to compare them with what the
    // view then computes.
    const QVector<double> prepared_db = vm->m_display.spectrum_db;
    vm->m_display = {};
    emit vm->sig_update_waveform_data();
    EXPECT_EQ(spectrum_view.curve()->levels(), nullptr);
    EXPECT_EQ(spectrum_view.curve()->y_data(), prepared_db);  // the same values, computed here
    // The instance outlives this test, so its data must not reach the tests that run after it.
    vm->m_iqData.clear();
    vm->m_spectrumData.clear();
}
