/*
 * Draws an image between two data corners. set_image stores the corners as two-value x and y
 * arrays, so the base class's bounds cover the image, and _draw maps them to pixels on each paint.
 */
#include "ui_vchart_image_item.h"

#include <QPainter>

#include "ui_vchart_view_box.h"

ui_vchart_image_item_t::ui_vchart_image_item_t(ui_vchart_graphics_t* parent_item, QWidget* parent)
    : ui_vchart_data_item_t(parent_item, parent)
{
}

void ui_vchart_image_item_t::set_image(const QImage& image, double x_min, double x_max, double y_min, double y_max)
{
    m_image = image;
    if (image.isNull())
        update_data({}, {});
    else
        update_data({x_min, x_max}, {y_min, y_max});
    request_update();
}

void ui_vchart_image_item_t::_draw(QPainter* painter)
{
    ui_vchart_view_box_t* vb = view_box();
    if (!vb || is_empty() || m_image.isNull())
        return;
    const ui_vchart_mapper_t map = vb->mapper();
    // Pixel y grows downwards, so the top-left corner pairs the smallest x with the largest y.
    const QPointF top_left = map.to_pixel(x_data()[0], y_data()[1]);
    const QPointF bottom_right = map.to_pixel(x_data()[1], y_data()[0]);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(top_left, bottom_right), m_image);
}
