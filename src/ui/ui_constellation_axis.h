#pragma once
// Axis of a constellation chart: ticks at multiples of a tick step counted outwards from 0,
// as many as fit without overlapping labels; grid lines across the square plot area.

#include <QVector>

#include "ui_vchart_axis_item.h"

class QFontMetrics;

class ui_constellation_axis_t : public ui_vchart_axis_item_t {
    Q_OBJECT
public:
    struct tick_t {
        double value;
        QString label;
        int position;  // pixel along the axis line
    };

    ui_constellation_axis_t(Qt::Edge edge, ui_vchart_graphics_t* parent_item = nullptr);

    void set_tick_step(double step);
    double tick_step() const { return m_tickStep; }

    // The ticks for the range [min, max] drawn along the pixel line from `from` to `to`
    // (inclusive ends; x for horizontal axes, y for vertical ones) in a plot area of
    // `extent` pixels across the axis direction.
    static QVector<tick_t> make_ticks(double min, double max, double base_step, bool horizontal, int from, int to,
                                      const QFontMetrics& fm);

    void paint_grid(QPainter* painter, const QRect& vb_geometry) const override;

protected:
    void _draw_picture(QPainter* painter) override;

private:
    // The square (or whole) plot area in this axis's own coordinates; null when unknown.
    QRect _view_rect_here() const;
    QVector<tick_t> _ticks(const QRect& v, const QFontMetrics& fm) const;

    double m_tickStep = 0.5;
};
