#include "ui_fft_spectrum_view.h"

#include <QVector>

#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "lib_vector_state.h"
#include "ui_vchart_axis_item.h"
#include "ui_vchart_curve_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_view_box.h"
#include "vm_main.h"

ui_fft_spectrum_view_t::ui_fft_spectrum_view_t(QWidget* parent)
    : QFrame(parent), m_plot(new ui_vchart_plot_widget_t(this)), m_curve(new ui_vchart_curve_item_t)
{
    ui_vchart_plot_item_t* plot = m_plot->plot_item();
    m_curve->set_reduce_enabled(true);
    plot->get_axis(Qt::BottomEdge)->setFixedHeight(32);
    plot->get_axis(Qt::BottomEdge)->set_label("Frequency(Hz)");
    plot->get_axis(Qt::LeftEdge)->setFixedWidth(64);
    plot->get_axis(Qt::LeftEdge)->set_label("Magnitude(dB)");
    plot->get_axis(Qt::TopEdge)->setFixedHeight(0);
    plot->add_item(m_curve);
    connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, this, &ui_fft_spectrum_view_t::refresh);
}

void ui_fft_spectrum_view_t::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_plot->setGeometry(rect());
}

double ui_fft_spectrum_view_t::bin_frequency(size_t k, size_t n, double fs)
{
    return lib_fourier_transform_t::shifted_bin_frequency(k, n, fs);
}

void ui_fft_spectrum_view_t::show_spectrum(const lib_iq_data_arr_t& spectrum, double fs)
{
    lib_vector_state_t::clear_upper();  // after painting code: see lib_vector_state_t
    const size_t n = spectrum.size();
    if (static_cast<size_t>(m_x.size()) != n || m_xRate != fs) {
        m_x = ui_vchart_data_item_t::make_array(n);
        for (size_t k = 0; k < n; ++k)
            m_x[static_cast<int>(k)] = bin_frequency(k, n, fs);
        m_xRate = fs;
    }
    QVector<double> y = ui_vchart_data_item_t::make_array(n);
    for (size_t k = 0; k < n; ++k)
        y[static_cast<int>(k)] = lib_common_t::get_cplx_db(spectrum[k]);
    m_curve->update_data(m_x, y);
    ui_vchart_view_box_t* vb = m_plot->plot_item()->get_view_box();
    vb->set_auto_range_x(true);
    vb->set_auto_range_y(true);
}

void ui_fft_spectrum_view_t::refresh()
{
    const vm_main_t* vm = vm_main_t::instance();
    const dp_display_data_t& d = vm->m_display;
    if (!d.matches(vm->m_iqData.size(), vm->m_spectrumData.size()))
        return show_spectrum(vm->m_spectrumData, vm->get_sample_rate());
    // Prepared by the worker: hand the shared arrays over.
    m_x = d.spectrum_hz;
    m_xRate = vm->get_sample_rate();
    m_curve->update_data(d.spectrum_hz, d.spectrum_db, d.spectrum_levels);
    ui_vchart_view_box_t* vb = m_plot->plot_item()->get_view_box();
    vb->set_auto_range_x(true);
    vb->set_auto_range_y(true);
}
