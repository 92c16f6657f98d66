#pragma once
// A polyline of the data. With reduction on, only the visible slice is scanned and each
// pixel column becomes two vertices (its maximum and minimum), so millions of samples
// draw in O(width) without losing a peak.

#include <QPainterPath>
#include <memory>
#include <vector>

#include "lib_minmax_levels.h"
#include "ui_vchart_data_item.h"
#include "ui_vchart_mapper.h"

class ui_vchart_curve_item_t : public ui_vchart_data_item_t {
    Q_OBJECT
public:
    explicit ui_vchart_curve_item_t(ui_vchart_graphics_t* parent_item = nullptr, QWidget* parent = nullptr);

    void update_data(const QVector<double>& x, const QVector<double>& y) override;
    // Data prepared elsewhere: x ascending, levels built from y. Bounds and reduction
    // then read the levels instead of every value.
    void update_data(const QVector<double>& x, const QVector<double>& y,
                     std::shared_ptr<const lib_minmax_levels_t> levels);
    const lib_minmax_levels_t* levels() const { return m_levels.get(); }
    void set_reduce_enabled(bool enabled);
    bool reduce_enabled() const { return m_reduce; }
    // The points the path is built from for a view (data coordinates).
    // With levels (built from y, x ascending) each column reads whole blocks.
    static std::vector<QPointF> reduce(const QVector<double>& x, const QVector<double>& y, double view_x_min,
                                       double view_x_max, double pixel_width,
                                       const lib_minmax_levels_t* levels = nullptr);
    // The path on a view of this size; log_x/log_y as the view box's logarithmic axes.
    QPainterPath path_for(const ui_vchart_range_t& range, double width, double height, bool log_x = false,
                          bool log_y = false);

protected:
    void _draw(QPainter* painter) override;
    void _data_changed() override;
    void _apply_pen(QPainter* painter) const override;

private:
    bool m_reduce = false;
    std::shared_ptr<const lib_minmax_levels_t> m_levels;
    QPainterPath m_screenPath;
    ui_vchart_range_t m_pathRange;
    QSizeF m_pathSize;
    int m_pathLog = 0;
    bool m_pathValid = false;
};
