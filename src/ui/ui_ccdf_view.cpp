/*
 * Plots the power distribution of the current waveform against that of complex Gaussian noise,
 * plus the curve from before crest reduction when that was applied. The view model's update signal
 * leads to refresh(), which hands the figures to show_figures(); that refills the three curves and
 * the legend, then fits the axes. All curves have their points at the same level steps from 0 dB,
 * which lets readout_at() look them up with one index.
 */
#include "ui_ccdf_view.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui_vchart_axis_item.h"
#include "ui_vchart_curve_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_readout.h"
#include "ui_vchart_view_box.h"
#include "vm_main.h"

namespace {
// Each colour serves both a curve and its legend entry, so the two match.
const QColor WAVEFORM_COLOR("#FFD700");
const QColor REFERENCE_COLOR("#5FA8D3");
const QColor UNCLIPPED_COLOR("#E0707A");

QString legend(bool unclipped)
{
    QString text = QString("<span style='color:%1'>&#9472;&#9472;</span> Waveform &nbsp;&nbsp; ")
                       .arg(WAVEFORM_COLOR.name());
    if (unclipped)
        text += QString("<span style='color:%1'>&#9472;&#9472;</span> Before crest reduction &nbsp;&nbsp; ")
                    .arg(UNCLIPPED_COLOR.name());
    return text + QString("<span style='color:%1'>&#9472;&#9472;</span> Complex Gaussian noise")
                      .arg(REFERENCE_COLOR.name());
}

// A curve of lib_signal_figures_t::ccdf_curve_pct's kind as chart points.
void curve_points(const std::vector<double>& pct, QVector<double>& x, QVector<double>& y)
{
    x.clear();
    y.clear();
    for (size_t k = 0; k < pct.size(); ++k) {
        x.append(static_cast<double>(k) * lib_signal_figures_t::CCDF_CURVE_STEP_DB);
        y.append(pct[k]);
    }
}

}  // namespace

ui_ccdf_view_t::ui_ccdf_view_t(QWidget* parent)
    : QFrame(parent),
      m_plot(new ui_vchart_plot_widget_t(this)),
      m_curve(new ui_vchart_curve_item_t),
      m_reference(new ui_vchart_curve_item_t),
      m_unclipped(new ui_vchart_curve_item_t),
      m_legend(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_legend->setObjectName("ccdf_legend");
    m_legend->setText(legend(false));
    layout->addWidget(m_legend);
    layout->addWidget(m_plot);
    ui_vchart_plot_item_t* item = m_plot->plot_item();
    // The view box then keeps its y range in decades, while the curves are still given plain
    // percentages.
    item->get_view_box()->set_log_mode(Qt::Vertical, true);
    item->get_axis(Qt::LeftEdge)->setFixedWidth(64);
    item->get_axis(Qt::LeftEdge)->set_label("Samples above level (%)");
    item->get_axis(Qt::BottomEdge)->set_label("dB above mean power");
    item->get_axis(Qt::BottomEdge)->set_plain_labels(true);
    item->get_axis(Qt::TopEdge)->setFixedHeight(0);
    m_reference->set_attribute("pen_color", REFERENCE_COLOR);
    m_curve->set_attribute("pen_color", WAVEFORM_COLOR);
    m_curve->set_attribute("pen_width", 2);
    m_unclipped->set_attribute("pen_color", UNCLIPPED_COLOR);
    item->add_item(m_reference);
    item->add_item(m_unclipped);
    item->add_item(m_curve);
    connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, this, &ui_ccdf_view_t::refresh);
    // Just the level is passed on: the readout is the same at any height of the mouse.
    new ui_vchart_readout_t(item->get_view_box(), [this](const QPointF& p) { return readout_at(p.x()); });
}

QString ui_ccdf_view_t::readout_at(double db) const
{
    // The curves share one level step from 0 dB: the nearest point of each.
    const double k = std::round(db / lib_signal_figures_t::CCDF_CURVE_STEP_DB);
    // -1 marks a level outside the curve, which no percentage can be. k stays a double until it is
    // known to be in range, so a far-off level cannot overflow the cast.
    auto at = [k](const ui_vchart_curve_item_t* c) {
        const QVector<double>& y = c->y_data();
        return k >= 0 && k < y.size() ? y[static_cast<int>(k)] : -1.0;
    };
    const double waveform = at(m_curve);
    if (waveform < 0)
        return {};
    // The level shown is that of the curve point, not of the mouse: if the step were 0.1 dB, 3.24
    // would read as 3.20.
    QString text = QString("%1 dB: %2 % of samples").arg(k * lib_signal_figures_t::CCDF_CURVE_STEP_DB, 0, 'f', 2)
                       .arg(waveform, 0, 'g', 3);
    const double noise = at(m_reference);
    if (noise >= 0)
        text += QString(" (noise %1 %)").arg(noise, 0, 'g', 3);
    return text;
}

void ui_ccdf_view_t::gaussian_reference(size_t sample_count, QVector<double>& x_db, QVector<double>& y_pct)
{
    x_db.clear();
    y_pct.clear();
    if (sample_count == 0)
        return;
    // P(power > x * mean) = exp(-x) for complex Gaussian noise.
    const double floor_pct = 100.0 / static_cast<double>(sample_count);
    const double step = lib_signal_figures_t::CCDF_CURVE_STEP_DB;
    for (int k = 0;; ++k) {
        const double db = k * step;
        const double pct = 100.0 * std::exp(-std::pow(10.0, db / 10.0));
        if (pct < floor_pct)
            break;
        x_db.append(db);
        y_pct.append(pct);
    }
}

void ui_ccdf_view_t::show_figures(const lib_signal_figures_t& figures, size_t sample_count)
{
    QVector<double> x, y;
    // Figures that are not valid give empty points here and a count of 0 below, which clears old
    // curves instead of leaving them on screen.
    curve_points(figures.valid ? figures.ccdf_curve_pct : std::vector<double>(), x, y);
    m_curve->update_data(x, y);
    const lib_crest_result_t& crest = figures.impairments.crest;
    const bool unclipped = figures.valid && crest.applied;
    curve_points(unclipped ? crest.unclipped_ccdf_pct : std::vector<double>(), x, y);
    m_unclipped->update_data(x, y);
    m_legend->setText(legend(unclipped));
    gaussian_reference(figures.valid ? sample_count : 0, x, y);
    m_reference->update_data(x, y);
    ui_vchart_view_box_t* vb = m_plot->plot_item()->get_view_box();
    vb->set_auto_range_x(true);
    vb->set_auto_range_y(true);
    // The setters above do nothing for a flag that is already on, so new data needs this call to
    // be fitted.
    vb->auto_range();
    // Whole decibels on the level axis: ticks every 1, 2 or 5 dB.
    const double reach = std::max(1.0, std::ceil(vb->range().x_max));
    // A range reaching 13.2 dB gives reach 14, step 2 and end 14, with 8 ticks; one reaching 25.3
    // gives 26, 5 and 30, with 7 ticks.
    const double step = reach <= 12 ? 1.0 : reach <= 24 ? 2.0 : 5.0;
    const double end = step * std::ceil(reach / step);
    // Auto-ranging goes off before the range is set, so that a later fit does not replace the
    // whole-decibel end. The next call turns it on again to measure the new data.
    vb->set_auto_range_x(false);
    vb->set_x_range(0.0, end);
    m_plot->plot_item()->get_axis(Qt::BottomEdge)->set_tick_count(static_cast<int>(end / step) + 1);
}

void ui_ccdf_view_t::refresh()
{
    const vm_main_t* vm = vm_main_t::instance();
    show_figures(vm->m_signalFigures, vm->m_iqData.size());
}
