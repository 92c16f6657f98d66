/*
 * Fills the frame with one plot item through a grid without margins, creating the item when the
 * caller supplies none.
 */
#include "ui_vchart_plot_widget.h"

#include <QGridLayout>

#include "ui_vchart_plot_item.h"

ui_vchart_plot_widget_t::ui_vchart_plot_widget_t(QWidget* parent, ui_vchart_plot_item_t* plot_item)
    : ui_vchart_graphics_view_t(parent), m_plotItem(plot_item ? plot_item : new ui_vchart_plot_item_t(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plotItem, 0, 0);
}
