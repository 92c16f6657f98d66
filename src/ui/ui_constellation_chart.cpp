/*
 * Assembles a constellation plot from its own view box, two zero-based tick axes, a scatter item
 * and a coordinate readout. Points enter through set_data and are held by the scatter item, which
 * also keeps the symbol labels. open_viewer reads them back from there to fill a second chart of
 * the same class in a dialog.
 */
#include "ui_constellation_chart.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "ui_constellation_axis.h"
#include "ui_constellation_scatter.h"
#include "ui_constellation_vb.h"
#include "ui_dialog_base.h"
#include "ui_main_window.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_readout.h"

ui_constellation_chart_t::ui_constellation_chart_t(QWidget* parent)
    : ui_vchart_plot_widget_t(parent), m_scatter(nullptr)
{
    ui_vchart_plot_item_t* plot = plot_item();
    if (auto* grid = qobject_cast<QGridLayout*>(plot->layout()))
        grid->setSpacing(0);
    auto* vb = new ui_constellation_vb_t(this);
    plot->set_view_box(vb);
    vb->set_mouse_enabled_x(false);
    vb->set_mouse_enabled_y(false);

    auto* bottom = new ui_constellation_axis_t(Qt::BottomEdge);
    bottom->setFixedHeight(12);
    auto* left = new ui_constellation_axis_t(Qt::LeftEdge);
    left->setFixedWidth(30);
    // The top and right axes get no size and no ticks, so they take no room from the plot.
    auto* top = new ui_vchart_axis_item_t(Qt::TopEdge);
    top->setFixedHeight(0);
    top->set_tick_count(0);
    auto* right = new ui_vchart_axis_item_t(Qt::RightEdge);
    right->setFixedWidth(0);
    right->set_tick_count(0);
    plot->set_axis(Qt::BottomEdge, bottom);
    plot->set_axis(Qt::LeftEdge, left);
    plot->set_axis(Qt::TopEdge, top);
    plot->set_axis(Qt::RightEdge, right);

    m_scatter = new ui_constellation_scatter_t;
    plot->add_item(m_scatter);
    new ui_vchart_readout_t(vb, [](const QPointF& p) {
        return QString("I %1, Q %2").arg(p.x(), 0, 'f', 4).arg(p.y(), 0, 'f', 4);
    });
}

// The unchecked cast holds because the constructor installs this type; putting another kind of
// view box into the plot would break it.
ui_constellation_vb_t* ui_constellation_chart_t::view_box() const
{
    return static_cast<ui_constellation_vb_t*>(plot_item()->get_view_box());
}

// x, y and symbols run in parallel. Symbols may be empty or differ in number, in which case the
// scatter item draws the points without labels.
void ui_constellation_chart_t::set_data(const QVector<double>& x, const QVector<double>& y,
                                        const std::vector<uint32_t>& symbols)
{
    m_scatter->update_data(x, y);
    m_scatter->set_symbols(symbols);
    emit m_scatter->sig_plot_changed();
}

void ui_constellation_chart_t::set_show_symbol(bool show)
{
    m_scatter->set_show_symbol(show);
}

void ui_constellation_chart_t::set_square_view(bool square)
{
    view_box()->set_square(square);
}

void ui_constellation_chart_t::set_tick_step(double step)
{
    // Axes of another class are skipped by the cast and keep their own ticks.
    for (Qt::Edge edge : {Qt::LeftEdge, Qt::BottomEdge})
        if (auto* axis = qobject_cast<ui_constellation_axis_t*>(plot_item()->get_axis(edge)))
            axis->set_tick_step(step);
}

// The copy is a snapshot: later set_data calls on this chart do not reach it. The dialog deletes
// itself when closed, so the returned pointer must not be used after that.
QWidget* ui_constellation_chart_t::open_viewer()
{
    auto* dialog = new ui_dialog_base_t("Constellation Viewer", ui_main_window_t::find());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* copy = new ui_constellation_chart_t(dialog);
    copy->get_scatter()->set_show_selected(false);
    // A double click inside the viewer must not open a further viewer.
    copy->set_viewer_enabled(false);
    copy->set_data(m_scatter->x_data(), m_scatter->y_data(), m_scatter->symbols());
    copy->set_show_symbol(m_scatter->show_symbol());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(copy);
    dialog->resize(480, 480);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return dialog;
}

// The base class gets the event whether or not a viewer was opened.
void ui_constellation_chart_t::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_viewerEnabled)
        open_viewer();
    ui_vchart_plot_widget_t::mouseDoubleClickEvent(event);
}
