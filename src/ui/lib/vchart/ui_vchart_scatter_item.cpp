/*
 * Paints each data point as an ellipse whose size on screen does not depend on the zoom, styled by
 * attributes that the constructor gives defaults. _draw() first brings the cached pixel positions
 * up to date through pixel_points(), so repaints with nothing changed skip the mapping.
 */
#include "ui_vchart_scatter_item.h"

#include <QPainter>

#include "ui_vchart_view_box.h"

ui_vchart_scatter_item_t::ui_vchart_scatter_item_t(ui_vchart_graphics_t* parent_item, QWidget* parent)
    : ui_vchart_data_item_t(parent_item, parent)
{
    set_attribute("pen_color", QColor("#888"));
    set_attribute("pen_width", 1);
    set_attribute("brush_color", QColor("#FFD700"));
    set_attribute("point_size", QSize(4, 4));
}

void ui_vchart_scatter_item_t::_apply_pen(QPainter* painter) const
{
    QPen pen(get_attribute("pen_color").value<QColor>());
    pen.setWidth(get_attribute("pen_width").toInt());
    painter->setPen(pen);
    painter->setBrush(get_attribute("brush_color").value<QColor>());
}

const std::vector<QPointF>& ui_vchart_scatter_item_t::pixel_points()
{
    ui_vchart_view_box_t* vb = view_box();
    // Without a view box there is nothing to map with, so the last positions are returned as they
    // stand.
    if (!vb)
        return m_pixels;
    const QRect area = vb->view_rect();
    if (!m_pixelsValid || m_pixelRange != vb->range() || m_pixelArea != area) {
        const ui_vchart_mapper_t map = vb->mapper();
        m_pixels.clear();
        for (int i = 0; i < x_data().size(); ++i)
            m_pixels.push_back(map.to_pixel(x_data()[i], y_data()[i]));
        m_pixelRange = vb->range();
        m_pixelArea = area;
        m_pixelsValid = true;
    }
    return m_pixels;
}

void ui_vchart_scatter_item_t::_draw(QPainter* painter)
{
    if (!view_box())
        return;
    pixel_points();
    painter->setRenderHint(QPainter::Antialiasing);
    _apply_pen(painter);
    // drawEllipse takes radii, hence the halving: the default size of 4 by 4 gives radii of 2.
    const QSizeF s = get_attribute("point_size").toSize();
    for (const QPointF& p : m_pixels)
        painter->drawEllipse(p, s.width() / 2.0, s.height() / 2.0);
}
