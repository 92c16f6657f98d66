#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>

#include "lib_fourier_transform.h"
#include "ui_fft_spectrum_view.h"
#include "ui_iq_waveform_view.h"
#include "ui_vchart_curve_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_view_box.h"

TEST(spectrum_view, a_tone_is_drawn_at_its_frequency)
{
    // 1 kHz sample rate, 64 samples, a tone on bin 5 (78.125 Hz) and one at -12 bins.
    const double fs = 1000;
    const size_t n = 64;
    for (int bin : {5, -12, 0}) {
        lib_iq_data_arr_t x(n);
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
    EXPECT_EQ(ui_fft_spectrum_view_t::bin_frequency(0, 16, 1600), -800.0);
    EXPECT_EQ(ui_fft_spectrum_view_t::bin_frequency(15, 16, 1600), 700.0);

    ui_fft_spectrum_view_t view;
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

    view.show_samples(samples);
    EXPECT_EQ(vb_i->range().x_min, 0.0);
    EXPECT_EQ(vb_q->range().x_max, 999.0);
    EXPECT_TRUE(vb_q->auto_range_x());
}
