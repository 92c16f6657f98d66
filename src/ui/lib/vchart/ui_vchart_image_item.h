#pragma once
// An image stretched over a rectangle of data coordinates (density plots): it pans and
// zooms with the view box and takes part in auto-ranging through its corners.

#include <QImage>

#include "ui_vchart_data_item.h"

class ui_vchart_image_item_t : public ui_vchart_data_item_t {
    Q_OBJECT
public:
    explicit ui_vchart_image_item_t(ui_vchart_graphics_t* parent_item = nullptr, QWidget* parent = nullptr);

    // The image's left edge at x_min, its top row at y_max; a null image clears the item.
    void set_image(const QImage& image, double x_min, double x_max, double y_min, double y_max);
    const QImage& image() const { return m_image; }

protected:
    void _draw(QPainter* painter) override;
    void _apply_pen(QPainter*) const override {}

private:
    QImage m_image;
};
