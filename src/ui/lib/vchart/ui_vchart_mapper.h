#pragma once
// Value-to-pixel mapping of a view box: pure arithmetic, testable without a window.

#include <QPointF>
#include <QRectF>

struct ui_vchart_range_t {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    bool operator==(const ui_vchart_range_t& o) const
    {
        return x_min == o.x_min && x_max == o.x_max && y_min == o.y_min && y_max == o.y_max;
    }
    bool operator!=(const ui_vchart_range_t& o) const { return !(*this == o); }
};

class ui_vchart_mapper_t {
public:
    ui_vchart_mapper_t(const ui_vchart_range_t& range, double width, double height);
    // Maps onto the pixel area (left, top, width, height) instead of one at the origin.
    ui_vchart_mapper_t(const ui_vchart_range_t& range, const QRectF& area);

    // On a logarithmic axis the range is in decades (log10 of the values) and values at or
    // below zero map far beyond the low edge.
    void set_log(bool log_x, bool log_y)
    {
        m_logX = log_x;
        m_logY = log_y;
    }

    QPointF to_pixel(double x, double y) const;
    double x_to_pixel(double x) const;
    double y_to_pixel(double y) const;
    QPointF to_data(const QPointF& pixel) const;
    // The point in the range's own units (decades on a logarithmic axis): what panning and
    // zooming move.
    QPointF to_range(const QPointF& pixel) const;

private:
    ui_vchart_range_t m_range;
    double m_left = 0;
    double m_top = 0;
    double m_width;
    double m_height;
    bool m_logX = false;
    bool m_logY = false;
};
