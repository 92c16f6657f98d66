#include "ui_vchart_curve_item.h"

#include <QPainter>
#include <algorithm>
#include <limits>

#include "lib_vector_state.h"
#include "plib_func.h"
#include "ui_vchart_view_box.h"

ui_vchart_curve_item_t::ui_vchart_curve_item_t(ui_vchart_graphics_t* parent_item, QWidget* parent)
    : ui_vchart_data_item_t(parent_item, parent)
{
    set_attribute("pen_color", QColor(255, 255, 0));
    set_attribute("pen_width", 1);
    connect(this, &ui_vchart_graphics_t::sig_attribute_changed, this, [this] { request_update(); });
}

void ui_vchart_curve_item_t::update_data(const QVector<double>& x, const QVector<double>& y)
{
    m_levels.reset();
    ui_vchart_data_item_t::update_data(x, y);
}

void ui_vchart_curve_item_t::update_data(const QVector<double>& x, const QVector<double>& y,
                                         std::shared_ptr<const lib_minmax_levels_t> levels)
{
    if (!levels || levels->size() != static_cast<size_t>(y.size()) || x.isEmpty())
        return update_data(x, y);
    m_levels = std::move(levels);
    const auto [lo, hi] = m_levels->range(y.constData(), 0, static_cast<size_t>(y.size()));
    ui_vchart_data_item_t::update_data(x, y, QRectF(QPointF(x.front(), lo), QPointF(x.back(), hi)));
}

void ui_vchart_curve_item_t::set_reduce_enabled(bool enabled)
{
    m_reduce = enabled;
    m_pathValid = false;
}

void ui_vchart_curve_item_t::_data_changed()
{
    m_pathValid = false;
}

void ui_vchart_curve_item_t::_apply_pen(QPainter* painter) const
{
    QPen pen(get_attribute("pen_color").value<QColor>());
    pen.setWidth(get_attribute("pen_width").toInt());
    painter->setPen(pen);
}

std::vector<QPointF> ui_vchart_curve_item_t::reduce(const QVector<double>& xs, const QVector<double>& ys,
                                                    double view_x_min, double view_x_max, double pixel_width,
                                                    const lib_minmax_levels_t* levels)
{
    std::vector<QPointF> out;
    const size_t n = static_cast<size_t>(xs.size());
    if (n == 0)
        return out;
    // Visible slice, keeping one sample beyond each edge so the line reaches the border.
    size_t first = 0, last = n - 1, lo = 0, hi = 0;
    if (plib_func_t::find_bracket(xs.constData(), n, view_x_min, lo, hi))
        first = lo;
    if (plib_func_t::find_bracket(xs.constData(), n, view_x_max, lo, hi))
        last = hi;
    if (last < first)
        return out;
    const size_t count = last - first + 1;
    const double fx = xs[static_cast<int>(first)], lx = xs[static_cast<int>(last)];
    const double view_span = view_x_max - view_x_min;
    long columns = view_span > 0 ? static_cast<long>((lx - fx) * pixel_width / view_span) : 0;
    const size_t m = static_cast<size_t>(std::max(columns, 2L));
    if (m >= count) {
        for (size_t i = first; i <= last; ++i)
            out.emplace_back(xs[static_cast<int>(i)], ys[static_cast<int>(i)]);
        return out;
    }
    const double step = (lx - fx) / static_cast<double>(m - 1);
    const double big = std::numeric_limits<double>::max();
    out.reserve(2 * m);
    size_t i = first;
    for (size_t k = 0; k < m; ++k) {
        const double centre = fx + static_cast<double>(k) * step;
        double y_max = -big, y_min = big;
        // The column's samples: up to the first x at its end (the last column takes the rest).
        size_t end = i;
        if (k + 1 == m)
            end = last + 1;
        else if (levels)
            end = static_cast<size_t>(std::lower_bound(xs.constData() + i, xs.constData() + last + 1,
                                                       centre + step / 2) - xs.constData());
        else
            while (end <= last && xs[static_cast<int>(end)] < centre + step / 2)
                ++end;
        const bool any = end > i;
        if (levels && any) {
            const auto [y_lo, y_hi] = levels->range(ys.constData(), i, end);
            y_min = std::min(y_min, y_lo);  // all-NaN columns stay at the sentinels
            y_max = std::max(y_max, y_hi);
        }
        for (; !levels && i < end; ++i) {
            y_max = std::max(y_max, ys[static_cast<int>(i)]);
            y_min = std::min(y_min, ys[static_cast<int>(i)]);
        }
        i = end;
        out.emplace_back(centre, any ? y_max : -big);
        out.emplace_back(centre, any ? y_min : big);
    }
    return out;
}

QPainterPath ui_vchart_curve_item_t::path_for(const ui_vchart_range_t& range, double width, double height,
                                              bool log_x, bool log_y)
{
    lib_vector_state_t::clear_upper();  // runs amid painting: see lib_vector_state_t
    ui_vchart_mapper_t map(range, width, height);
    map.set_log(log_x, log_y);
    QPainterPath path;
    auto add = [&](double x, double y, bool first) {
        const QPointF p = map.to_pixel(x, y);
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
    };
    if (m_reduce && !log_x) {  // columns are even in the data's x only on a linear axis
        const auto points = reduce(x_data(), y_data(), range.x_min, range.x_max, width, m_levels.get());
        for (size_t i = 0; i < points.size(); ++i)
            add(points[i].x(), points[i].y(), i == 0);
    } else {
        const auto& xs = x_data();
        const auto& ys = y_data();
        for (int i = 0; i < xs.size(); ++i)
            add(xs[i], ys[i], i == 0);
    }
    return path;
}

void ui_vchart_curve_item_t::_draw(QPainter* painter)
{
    ui_vchart_view_box_t* vb = view_box();
    if (!vb || is_empty())
        return;
    const QSizeF size(vb->width(), vb->height());
    const bool log_x = vb->log_mode(Qt::Horizontal), log_y = vb->log_mode(Qt::Vertical);
    const int log = (log_x ? 1 : 0) | (log_y ? 2 : 0);
    if (!m_pathValid || m_pathRange != vb->range() || m_pathSize != size || m_pathLog != log) {
        m_screenPath = path_for(vb->range(), size.width(), size.height(), log_x, log_y);
        m_pathRange = vb->range();
        m_pathSize = size;
        m_pathLog = log;
        m_pathValid = true;
    }
    _apply_pen(painter);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_screenPath);
}
