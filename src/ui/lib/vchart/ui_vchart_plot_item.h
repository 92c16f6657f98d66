#pragma once
// Lays out a view box with an axis on each edge and paints the whole chart: background,
// grid, data items clipped to the view box, then axes.

#include <QMap>

#include "ui_vchart_graphics.h"

class QGridLayout;
class ui_vchart_axis_item_t;
class ui_vchart_data_item_t;
class ui_vchart_view_box_t;

class ui_vchart_plot_item_t : public ui_vchart_graphics_t {
    Q_OBJECT
public:
    explicit ui_vchart_plot_item_t(QWidget* parent = nullptr);

    void set_axis(Qt::Edge edge, ui_vchart_axis_item_t* axis);
    ui_vchart_axis_item_t* get_axis(Qt::Edge edge) const { return m_axes.value(edge, nullptr); }
    void add_item(ui_vchart_data_item_t* item);
    // Replaces the view box (before items are added); the axes follow the new one.
    void set_view_box(ui_vchart_view_box_t* vb);
    ui_vchart_view_box_t* get_view_box() const { return m_viewBox; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QGridLayout* m_layout;
    ui_vchart_view_box_t* m_viewBox;
    QMap<Qt::Edge, ui_vchart_axis_item_t*> m_axes;
};
