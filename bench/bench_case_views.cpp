#include "bench_case_views.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <cmath>
#include <string>

#include "bench_arrival_clock.h"
#include "bench_timer.h"
#include "dp_display_data.h"
#include "dp_main.h"
#include "plib_meta_types.h"
#include "lib_iq_waveform.h"
#include "ui_fft_spectrum_view.h"
#include "ui_vchart_curve_item.h"
#include "ui_iq_waveform_view.h"
#include "ui_main_window.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_view_box.h"
#include "ui_tab_widget.h"
#include "vm_main.h"

namespace {

lib_modulation_config_t largest_config()
{
    lib_modulation_config_t c;
    c.modulator_type = 0;
    c.symbol_rate = 1000000;
    c.oversampling_ratio = 32;
    c.data_source_type = 1;
    c.symbol_length = 100000;
    c.constellation_type = 17;
    c.filter = {PLIB_FILTER_ROOT_COSINE, 0.5, 32};
    return c;
}

// Update to the result on screen; gui_ms: the GUI thread's part, from the result's arrival
// to the end of the repaint; cpu_ms: the processor time all threads spent meanwhile (on two
// cores the wall time cannot fall below half of it).
double update_to_screen_ms(ui_main_window_t& window, double* gui_ms = nullptr, double* cpu_ms = nullptr,
                           long* faults = nullptr)
{
    vm_main_t* vm = vm_main_t::instance();
    // The result is the last queued call the view model gets before it shows it.
    const bench_arrival_clock_t arrival(vm);
    // Wait in an event loop as the application does: a polling loop would keep one of
    // the cores the worker needs busy.
    QEventLoop loop;
    auto connection = QObject::connect(vm, &vm_main_t::sig_update_waveform_data, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    const double cpu0 = bench_timer_t::process_cpu_ms();
    const long faults0 = bench_timer_t::process_page_faults();
    t.start();
    vm->update();
    loop.exec();
    window.repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    if (cpu_ms)
        *cpu_ms = bench_timer_t::process_cpu_ms() - cpu0;
    if (gui_ms)
        *gui_ms = arrival.ms_since_last();
    if (faults)
        *faults = bench_timer_t::process_page_faults() - faults0;
    QObject::disconnect(connection);
    QTest::qWait(1100);  // let the waiting box's minimum time pass
    return ms;
}

// An Update timed as above, printed as update_<what> with its processor time (cpu_<what>)
// and page faults (page_faults_<what>).
double printed_update(ui_main_window_t& window, const std::string& what, double* gui_ms = nullptr)
{
    double cpu = 0;
    long faults = 0;
    const double ms = update_to_screen_ms(window, gui_ms, &cpu, &faults);
    bench_timer_t::print_stage("update_" + what, ms);
    std::printf("cpu_%s %.1f ms\n", what.c_str(), cpu);
    std::printf("page_faults_%s %ld\n", what.c_str(), faults);
    return ms;
}

// The worker started, the window shown at 1100 x 700 with the preset's result.
vm_main_t* open_window(ui_main_window_t& window)
{
    dp_main_t::start_thread();
    window.resize(1100, 700);
    window.show();
    vm_main_t* vm = vm_main_t::instance();
    vm->connect_worker();
    vm->preset();
    QTest::qWait(1500);
    return vm;
}

}  // namespace

double bench_case_views_t::run(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plib_meta_types_t::register_all();
    double total = 0;
    auto stage = [&total](const char* name, double ms) {
        bench_timer_t::print_stage(name, ms);
        total += ms;
    };

    lib_iq_waveform_t wave;
    wave.set_modulation_config(largest_config());
    wave.generate();
    ui_fft_spectrum_view_t spectrum;
    ui_iq_waveform_view_t iq;
    spectrum.resize(1100, 700);
    iq.resize(1100, 700);
    spectrum.show();
    iq.show();
    QApplication::processEvents();
    // Recalled files and tests: the views compute their arrays on the GUI thread.
    stage("refresh_spectrum", bench_timer_t::once_ms([&] { spectrum.show_spectrum(wave.get_spectrum_data(), 32e6); }));
    stage("refresh_iq", bench_timer_t::once_ms([&] { iq.show_samples(wave.get_iq_data()); }));
    // A computed result: the worker prepares, the GUI thread hands arrays over and paints.
    dp_display_data_t d;
    stage("prepare_display", bench_timer_t::once_ms([&] {
        d = dp_display_data_t::prepare(wave.get_iq_data(), wave.get_spectrum_data(), 32e6);
    }));
    stage("gui_update", bench_timer_t::once_ms([&] {
        spectrum.curve()->update_data(d.spectrum_hz, d.spectrum_db, d.spectrum_levels);
        iq.i_curve()->update_data({}, d.i, d.i_levels);
        iq.q_curve()->update_data({}, d.q, d.q_levels);
        spectrum.repaint();
        iq.repaint();
    }));
    // Each repaint follows a range change, so the reduced paths are rebuilt from all points.
    ui_vchart_view_box_t* vb_spec = spectrum.plot_widget()->plot_item()->get_view_box();
    ui_vchart_view_box_t* vb_i = iq.i_plot()->plot_item()->get_view_box();
    int flip = 0;
    stage("paint_spectrum", bench_timer_t::median_ms(5, [&] {
        vb_spec->set_x_range_manually(-16e6 + (++flip % 2), 16e6);
        spectrum.repaint();
    }));
    stage("paint_iq", bench_timer_t::median_ms(5, [&] {
        vb_i->set_x_range_manually(++flip % 2, 3199999);
        iq.repaint();
    }));

    ui_main_window_t window;
    vm_main_t* vm = open_window(window);
    stage("update_preset", update_to_screen_ms(window));
    vm->set_symbol_length(100000);
    vm->set_oversampling(32);
    stage("update_largest", update_to_screen_ms(window));
    vm->set_symbol_length(99999);  // a new waveform of the same size: buffers are warm
    stage("update_largest_warm", update_to_screen_ms(window));
    dp_main_t::stop_thread();
    return total;
}

double bench_case_views_t::run_window(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plib_meta_types_t::register_all();
    ui_main_window_t window;
    vm_main_t* vm = open_window(window);
    std::printf("window_rss_preset %ld KiB\n", bench_timer_t::current_rss_kib());
    vm->set_symbol_length(100000);
    vm->set_oversampling(32);
    const double first = update_to_screen_ms(window);
    bench_timer_t::print_stage("update_largest", first);
    // The largest design again with another roll-off: a new waveform of the same size, as
    // an engineer tuning a design updates it. The second Update still makes the charts'
    // arrays anew (the ones it could recycle are the preset's, too small); from the third
    // on, every array is one of an earlier Update's.
    vm->set_filter_alpha(0.35);
    printed_update(window, "largest_second");
    vm->set_filter_alpha(0.3);
    double gui = 0;
    const double warm = printed_update(window, "largest_warm", &gui);
    bench_timer_t::print_stage("gui_thread_largest_warm", gui);
    // One symbol fewer: 3 199 968 samples (2^5 * 3^2 * 41 * 271), whose spectrum goes through
    // the chirp-z transform, and whose new length rebuilds the frequency axis.
    vm->set_symbol_length(99999);
    printed_update(window, "awkward_length");
    // The whole window painted again (a resize or an exposed window does this).
    bench_timer_t::print_stage("repaint_window", bench_timer_t::median_ms(11, [&] { window.repaint(); }));
    std::printf("window_rss %ld KiB\n", bench_timer_t::current_rss_kib());
    dp_main_t::stop_thread();
    return first + warm;
}
