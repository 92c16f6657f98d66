#pragma once
// A chart widget: one plot item filling the frame.

#include "ui_vchart_graphics_view.h"

class ui_vchart_plot_item_t;

class ui_vchart_plot_widget_t : public ui_vchart_graphics_view_t {
    Q_OBJECT
public:
    explicit ui_vchart_plot_widget_t(QWidget* parent = nullptr, ui_vchart_plot_item_t* plot_item = nullptr);
    ui_vchart_plot_item_t* plot_item() const { return m_plotItem; }

private:
    ui_vchart_plot_item_t* m_plotItem;
};
