#pragma once
// One filled marker per data point (constellations).

#include <QSize>
#include <vector>

#include "ui_vchart_data_item.h"
#include "ui_vchart_mapper.h"

class ui_vchart_scatter_item_t : public ui_vchart_data_item_t {
    Q_OBJECT
public:
    explicit ui_vchart_scatter_item_t(ui_vchart_graphics_t* parent_item = nullptr, QWidget* parent = nullptr);
    // Pixel positions of the points in the view box's coordinates, refreshed when the
    // data, the range or the size changed.
    const std::vector<QPointF>& pixel_points();

protected:
    void _draw(QPainter* painter) override;
    void _data_changed() override { m_pixelsValid = false; }
    void _apply_pen(QPainter* painter) const override;

private:
    std::vector<QPointF> m_pixels;
    ui_vchart_range_t m_pixelRange;
    QRect m_pixelArea;
    bool m_pixelsValid = false;
};
