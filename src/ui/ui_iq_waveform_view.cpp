#include "ui_iq_waveform_view.h"

#include <QVBoxLayout>
#include <QVector>

#include "lib_vector_state.h"
#include "ui_vchart_axis_item.h"
#include "ui_vchart_curve_item.h"
#include "ui_vchart_data_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_view_box.h"
#include "vm_main.h"

ui_iq_waveform_view_t::ui_iq_waveform_view_t(QWidget* parent)
    : QFrame(parent),
      m_iPlot(new ui_vchart_plot_widget_t(this)),
      m_qPlot(new ui_vchart_plot_widget_t(this)),
      m_iCurve(new ui_vchart_curve_item_t),
      m_qCurve(new ui_vchart_curve_item_t)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_iPlot);
    layout->addWidget(m_qPlot);
    m_iCurve->set_attribute("pen_color", QColor("#599A39"));
    _set_up(m_iPlot, m_iCurve, "I");
    _set_up(m_qPlot, m_qCurve, "Q");
    ui_vchart_view_box_t* vb_i = m_iPlot->plot_item()->get_view_box();
    ui_vchart_view_box_t* vb_q = m_qPlot->plot_item()->get_view_box();
    vb_i->link_view(vb_q, ui_vchart_view_box_t::LINK_X);
    vb_q->link_view(vb_i, ui_vchart_view_box_t::LINK_X);
    connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, this, &ui_iq_waveform_view_t::refresh);
}

void ui_iq_waveform_view_t::_set_up(ui_vchart_plot_widget_t* plot, ui_vchart_curve_item_t* curve, const QString& title)
{
    ui_vchart_plot_item_t* item = plot->plot_item();
    item->get_view_box()->set_mouse_enabled_y(false);
    curve->set_reduce_enabled(true);
    item->get_axis(Qt::LeftEdge)->setFixedWidth(64);
    item->get_axis(Qt::LeftEdge)->set_label(title);
    item->get_axis(Qt::TopEdge)->setFixedHeight(0);
    item->get_axis(Qt::BottomEdge)->setFixedHeight(16);
    item->add_item(curve);
}

void ui_iq_waveform_view_t::show_samples(const lib_iq_data_arr_t& samples)
{
    lib_vector_state_t::clear_upper();  // after painting code: see lib_vector_state_t
    const int n = static_cast<int>(samples.size());
    QVector<double> i_data = ui_vchart_data_item_t::make_array(static_cast<size_t>(n));
    QVector<double> q_data = ui_vchart_data_item_t::make_array(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        i_data[k] = samples[static_cast<size_t>(k)].real();
        q_data[k] = samples[static_cast<size_t>(k)].imag();
    }
    // No x: the curves run over the sample index.
    m_iCurve->update_data({}, i_data);
    m_qCurve->update_data({}, q_data);
    _refit();
}

void ui_iq_waveform_view_t::_refit()
{
    for (auto* plot : {m_iPlot, m_qPlot}) {
        ui_vchart_view_box_t* vb = plot->plot_item()->get_view_box();
        vb->set_auto_range_x(true);
        vb->set_auto_range_y(true);
    }
}

void ui_iq_waveform_view_t::refresh()
{
    const vm_main_t* vm = vm_main_t::instance();
    const dp_display_data_t& d = vm->m_display;
    if (!d.matches(vm->m_iqData.size(), vm->m_spectrumData.size()))
        return show_samples(vm->m_iqData);
    // Prepared by the worker: hand the shared arrays over.
    m_iCurve->update_data({}, d.i, d.i_levels);
    m_qCurve->update_data({}, d.q, d.q_levels);
    _refit();
}
