#include "ui_iq_waveform_view.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>
#include <QVBoxLayout>
#include <QVector>
#include <cmath>

#include "lib_vector_state.h"
#include "ui_frame_timeline.h"
#include "ui_vchart_axis_item.h"
#include "ui_vchart_curve_item.h"
#include "ui_vchart_data_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_value_format.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_readout.h"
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
    m_iCurve->set_attribute("pen_color", QColor("#599A39"));
    _set_up(m_iPlot, m_iCurve, "I");
    _set_up(m_qPlot, m_qCurve, "Q");
    m_timeline = new ui_frame_timeline_t(m_iPlot->plot_item()->get_view_box(), this);
    layout->addWidget(m_timeline);
    layout->addWidget(m_iPlot);
    layout->addWidget(m_qPlot);
    ui_vchart_view_box_t* vb_i = m_iPlot->plot_item()->get_view_box();
    ui_vchart_view_box_t* vb_q = m_qPlot->plot_item()->get_view_box();
    vb_i->link_view(vb_q, ui_vchart_view_box_t::LINK_X);
    vb_q->link_view(vb_i, ui_vchart_view_box_t::LINK_X);
    connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, this, &ui_iq_waveform_view_t::refresh);
    // Only the mouse's x is passed on: the value shown is read from the curve, not from the height
    // of the pointer.
    m_iReadout = new ui_vchart_readout_t(vb_i, [this](const QPointF& p) { return _readout(m_iCurve, "I", p.x()); });
    m_qReadout = new ui_vchart_readout_t(vb_q, [this](const QPointF& p) { return _readout(m_qCurve, "Q", p.x()); });
    m_menu = new QMenu(this);
    auto* group = new QActionGroup(m_menu);
    for (bool seconds : {false, true}) {
        QAction* a = m_menu->addAction(seconds ? "Time Axis in Seconds" : "Time Axis in Samples");
        a->setCheckable(true);
        a->setData(seconds);
        group->addAction(a);
        // triggered comes from the user and not from setChecked, so the setting is written only on
        // a real choice and not when it is restored below.
        connect(a, &QAction::triggered, this, [this, seconds] {
            set_time_in_seconds(seconds);
            QSettings("Tarvex", "Tarvex").setValue("view/iq_time_in_seconds", seconds);
        });
    }
    // Has to come after the loop, because set_time_in_seconds ticks the menu actions made there.
    set_time_in_seconds(QSettings("Tarvex", "Tarvex").value("view/iq_time_in_seconds", false).toBool());
}

// The choice is kept even while no sample rate is known; the axis then changes to seconds once
// set_sample_rate brings one.
void ui_iq_waveform_view_t::set_time_in_seconds(bool on)
{
    m_seconds = on;
    for (QAction* a : m_menu->actions())
        a->setChecked(a->data().toBool() == on);
    _apply_time_axis();
}

void ui_iq_waveform_view_t::set_sample_rate(double fs)
{
    m_fs = fs;
    _apply_time_axis();
}

// At 1 MHz the scale is 0.000001, so sample 500 is labelled as 0.0005 s. Only the lower plot
// carries the caption, as both share one time axis.
void ui_iq_waveform_view_t::_apply_time_axis()
{
    // Seconds need a rate; without one the axis stays in samples and says so.
    const bool seconds = m_seconds && m_fs > 0 && std::isfinite(m_fs);
    for (auto* plot : {m_iPlot, m_qPlot}) {
        ui_vchart_axis_item_t* axis = plot->plot_item()->get_axis(Qt::BottomEdge);
        axis->set_scale(seconds ? 1.0 / m_fs : 1.0);
        axis->set_plain_labels(!seconds);
    }
    m_qPlot->plot_item()->get_axis(Qt::BottomEdge)->set_label(seconds ? "Time(s)" : "Sample");
}

// The position is rounded to the nearest sample, so 12.4 reads sample 12. Using it as an index
// into y works because the curves are given no x values. Positions outside the data, and NaN,
// return an empty text.
QString ui_iq_waveform_view_t::_readout(const ui_vchart_curve_item_t* curve, const QString& name, double x) const
{
    const QVector<double>& y = curve->y_data();
    const double k = std::round(x);
    if (y.isEmpty() || !(k >= 0 && k < y.size()))
        return {};
    QString text = "Sample " + QString::number(static_cast<qint64>(k));
    if (m_fs > 0)
        text += " (" + format_quantity(k / m_fs, "s") + ")";
    return text + ", " + name + " " + QString::number(y[static_cast<int>(k)], 'f', 5);
}

void ui_iq_waveform_view_t::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
}

// Both left axes get the same fixed width, so the two plot areas start at the same pixel however
// long their labels are. Vertical mouse zoom is off, which leaves the y range to _refit.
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

// Switching automatic ranging on again drops the user's zoom and pan, so each new waveform is
// shown in full.
void ui_iq_waveform_view_t::_refit()
{
    for (auto* plot : {m_iPlot, m_qPlot}) {
        ui_vchart_view_box_t* vb = plot->plot_item()->get_view_box();
        vb->set_auto_range_x(true);
        vb->set_auto_range_y(true);
    }
}

// The rate is set first so that it holds on both paths below.
void ui_iq_waveform_view_t::refresh()
{
    const vm_main_t* vm = vm_main_t::instance();
    set_sample_rate(vm->get_sample_rate());
    const dp_display_data_t& d = vm->m_display;
    // Sizes that do not match mean the prepared arrays do not belong to the current data; the
    // samples are then split here, without the prepared levels.
    if (!d.matches(vm->m_iqData.size(), vm->m_spectrumData.size()))
        return show_samples(vm->m_iqData);
    // Prepared by the worker: hand the shared arrays over.
    m_iCurve->update_data({}, d.i, d.i_levels);
    m_qCurve->update_data({}, d.q, d.q_levels);
    _refit();
}
