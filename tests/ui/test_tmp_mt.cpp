/*
 * Draws the spectrum of a seeded ten-tone signal, 250 kHz to 2.5 MHz at 10 MS/s, in a 1000 x 400
 * spectrum view and saves the picture for a person to look at.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include "ui_fft_spectrum_view.h"
#include "dp_main.h"
#include "lib_multitone.h"
#include "lib_fourier_transform.h"
TEST(tmp, multitone_floor)
{
    lib_multitone_t mt;
    lib_multitone_config_t c; c.sample_rate = 10e6; c.start_freq = 5e6/20; c.stop_freq = 5e6/2; c.tone_number = 10;
    mt.set_config(c); mt.set_random_seed(1); mt.generate();
    lib_iq_data_arr_t s; lib_fourier_transform_t::calc_spectrum(mt.get_iq_data(), s, true, 0);
    ui_fft_spectrum_view_t view; view.resize(1000, 400); view.show(); view.show_spectrum(s, 10e6);
    QApplication::processEvents();
    view.grab().save("/tmp/mt.png");
    printf("n=%zu\n", s.size());
}
