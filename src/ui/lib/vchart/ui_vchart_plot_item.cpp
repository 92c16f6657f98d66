/*
 * Assembles a chart from a view box in the centre of a grid and an axis on each side, and paints
 * them all with one painter. Data items become children of the view box and share its rectangle; a
 * change in their data triggers auto-ranging and a repaint. Incoming events are offered to the
 * item tree before the widget handles them itself.
 */
#include "ui_vchart_plot_item.h"

#include <QGridLayout>
#include <QPainter>
#include <QtDebug>

#include "ui_vchart_axis_item.h"
#include "ui_vchart_data_item.h"
#include "ui_vchart_view_box.h"

namespace {

// The point holds row and column, not x and y: the left edge is row 1, column 0.
QPoint cell_of(Qt::Edge edge)
{
    switch (edge) {
    case Qt::TopEdge: return {0, 1};
    case Qt::LeftEdge: return {1, 0};
    case Qt::RightEdge: return {1, 2};
    default: return {2, 1};
    }
}

}  // namespace

ui_vchart_plot_item_t::ui_vchart_plot_item_t(QWidget* parent)
    : ui_vchart_graphics_t(nullptr, parent), m_layout(new QGridLayout(this)), m_viewBox(new ui_vchart_view_box_t(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_viewBox, 1, 1);
    m_layout->setRowStretch(1, 1);
    m_layout->setColumnStretch(1, 1);
    // set_axis uses both the layout and the view box, so this comes after they are set up.
    for (Qt::Edge edge : {Qt::TopEdge, Qt::LeftEdge, Qt::RightEdge, Qt::BottomEdge})
        set_axis(edge, new ui_vchart_axis_item_t(edge, this));
}

void ui_vchart_plot_item_t::set_axis(Qt::Edge edge, ui_vchart_axis_item_t* axis)
{
    if (!axis || axis->edge() != edge) {
        qDebug() << "Axis plot edge is not matched";
        return;
    }
    // Setting the same axis again must not delete it, hence the comparison with the old one.
    if (ui_vchart_axis_item_t* old = m_axes.value(edge, nullptr); old && old != axis) {
        m_layout->removeWidget(old);
        old->deleteLater();
    }
    // Two trees need updating: the Qt parent governs lifetime and placement, the parent item
    // governs painting and events.
    axis->setParent(this);
    axis->set_parent_item(this);
    axis->set_view_box(m_viewBox);
    m_axes.insert(edge, axis);
    const QPoint cell = cell_of(edge);
    m_layout->addWidget(axis, cell.x(), cell.y());
}

void ui_vchart_plot_item_t::set_view_box(ui_vchart_view_box_t* vb)
{
    if (!vb || vb == m_viewBox)
        return;
    m_layout->removeWidget(m_viewBox);
    m_viewBox->deleteLater();
    vb->setParent(this);
    vb->set_parent_item(this);
    m_viewBox = vb;
    m_layout->addWidget(vb, 1, 1);
    // The axes still refer to the old box, whose deletion is only deferred, so they are moved over
    // here.
    for (ui_vchart_axis_item_t* axis : m_axes)
        axis->set_view_box(vb);
}

void ui_vchart_plot_item_t::add_item(ui_vchart_data_item_t* item)
{
    if (!item || m_viewBox->data_items().contains(item))
        return;
    item->setParent(m_viewBox);
    item->set_parent_item(m_viewBox);
    // Sized now and again at each resize of the view box, because the item is not in a layout.
    item->setGeometry(m_viewBox->rect());
    connect(m_viewBox, &ui_vchart_graphics_t::sig_resized, item, [this, item] { item->setGeometry(m_viewBox->rect()); });
    connect(item, &ui_vchart_data_item_t::sig_plot_changed, this, [this] {
        m_viewBox->auto_range();
        update();
    });
    // Changing a widget's parent hides it, so it has to be shown again.
    item->show();
}

bool ui_vchart_plot_item_t::event(QEvent* event)
{
    // An item that returns true consumes the event, and the default handling is skipped.
    if (item_event(event))
        return true;
    return ui_vchart_graphics_t::event(event);
}

void ui_vchart_plot_item_t::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect vb_rect = m_viewBox->geometry();
    painter.fillRect(vb_rect, m_viewBox->background());  // the view box draws nothing itself
    // The grid goes down before the data so that curves lie on top of it.
    for (ui_vchart_axis_item_t* axis : m_axes)
        axis->paint_grid(&painter, vb_rect);
    painter.save();
    // The clip is set before the translation because vb_rect is in this widget's coordinates;
    // afterwards the items draw from the view box's corner.
    painter.setClipRect(vb_rect);
    painter.translate(vb_rect.topLeft());
    for (ui_vchart_data_item_t* item : m_viewBox->data_items()) {
        painter.save();
        item->paint(&painter);
        painter.restore();
    }
    painter.restore();
    for (ui_vchart_axis_item_t* axis : m_axes) {
        // An axis collapsed to no width or height has nothing to show.
        if (axis->width() == 0 || axis->height() == 0)
            continue;
        painter.save();
        painter.translate(axis->pos());
        axis->paint(&painter);
        painter.restore();
    }
}
