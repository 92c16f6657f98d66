/*
 * Shows the view model's current constellation in a chart that fills the frame. The constructor
 * puts in placeholder points and subscribes to the model's update signal; from then on each signal
 * runs refresh, which copies the whole map into the chart.
 */
#include "ui_constellation_info_view.h"

#include <QLayout>

#include "ui_constellation_chart.h"
#include "ui_constellation_scatter.h"
#include "ui_vchart_axis_item.h"
#include "ui_vchart_plot_item.h"
#include "vm_main.h"

ui_constellation_info_view_t::ui_constellation_info_view_t(QWidget* parent)
    : QFrame(parent), m_chart(new ui_constellation_chart_t(this))
{
    m_chart->setObjectName("ModulationBoxConstellation");
    m_chart->set_viewer_enabled(true);
    m_chart->get_scatter()->set_show_selected(false);
    ui_vchart_plot_item_t* plot = m_chart->plot_item();
    plot->layout()->setContentsMargins(4, 4, 4, 4);
    plot->get_axis(Qt::LeftEdge)->setFixedWidth(24);
    plot->get_axis(Qt::BottomEdge)->setFixedHeight(16);
    // Five points that frame the view until the first refresh.
    m_chart->set_data({-1.2, -1.2, 0, 1.2, 1.2}, {1.2, -1.2, 0, 1.2, -1.2}, {});
    // With this as the context object, Qt drops the connection when the view is destroyed.
    connect(vm_main_t::instance(), &vm_main_t::sig_update_constellation, this,
            &ui_constellation_info_view_t::refresh);
}

void ui_constellation_info_view_t::refresh()
{
    const vm_main_t* vm = vm_main_t::instance();
    QVector<double> x, y;
    std::vector<uint32_t> symbols;
    // The three lists grow together, so one index means the same point in each of them.
    for (const auto& [symbol, point] : vm->get_constellation_map()) {
        x.append(point.real());
        y.append(point.imag());
        symbols.push_back(symbol);
    }
    m_chart->set_data(x, y, symbols);
    m_chart->set_show_symbol(vm->m_showConstellationSymbol);
}

void ui_constellation_info_view_t::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // No layout manages the chart, so it has to be resized by hand here.
    m_chart->setGeometry(rect());
}
