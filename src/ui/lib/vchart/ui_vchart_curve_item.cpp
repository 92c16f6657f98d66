/*
 * Turns x and y samples into a cached painter path and strokes it. New data passes through
 * update_data to the base class, whose store step calls _data_changed and so marks the path stale;
 * the next _draw rebuilds it through path_for. With reduction on and a linear x axis, path_for
 * takes its points from reduce, otherwise from each sample. Min/max levels must describe the
 * current y array, because reduce reads them in place of the values.
 */
#include "ui_vchart_curve_item.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "lib_vector_state.h"
#include "plib_func.h"
#include "ui_vchart_view_box.h"

namespace {

// A curve's x values: its array, or the sample index where it has none. The index answers
// as an array holding 0, 1, 2, ... would, so a curve draws the same either way.
class x_values_t {
public:
    explicit x_values_t(const QVector<double>& xs) : m_data(xs.isEmpty() ? nullptr : xs.constData()) {}

    double at(size_t i) const { return m_data ? m_data[i] : static_cast<double>(i); }

    // The first of [from, to) not below v (std::lower_bound).
    size_t lower_bound(size_t from, size_t to, double v) const
    {
        // The binary search needs ascending x.
        if (m_data)
            return static_cast<size_t>(std::lower_bound(m_data + from, m_data + to, v) - m_data);
        // Written as a negated comparison so that NaN also returns from, as std::lower_bound would
        // on an array.
        if (to <= from || !(v > static_cast<double>(from)))
            return from;
        // The limit is checked before the cast, since a huge v would not fit size_t. With from 2
        // and to 10, v = 4.3 gives 5.
        const double up = std::ceil(v);
        return up >= static_cast<double>(to) ? to : static_cast<size_t>(up);
    }

    // plib_func_t::find_bracket over n values.
    bool bracket(size_t n, double v, size_t& lower, size_t& upper) const
    {
        if (m_data)
            return plib_func_t::find_bracket(m_data, n, v, lower, upper);
        lower = upper = 0;
        // n is tested first because n - 1 would wrap at zero; NaN fails the range test and is
        // refused.
        if (n == 0 || !(v >= 0.0 && v <= static_cast<double>(n - 1)))
            return false;
        const size_t i = lower_bound(0, n, v);
        // An exact hit gives the same index twice: v = 3 yields 3 and 3, while v = 2.5 yields 2
        // and 3. At v = 0 the hit also keeps i - 1 from wrapping.
        lower = at(i) == v ? i : i - 1;
        upper = i;
        return true;
    }

private:
    const double* m_data;
};

}  // namespace

ui_vchart_curve_item_t::ui_vchart_curve_item_t(ui_vchart_graphics_t* parent_item, QWidget* parent)
    : ui_vchart_data_item_t(parent_item, parent)
{
    set_attribute("pen_color", QColor(255, 255, 0));
    set_attribute("pen_width", 1);
    // Connected after the defaults are set, so those two calls request no repaint.
    connect(this, &ui_vchart_graphics_t::sig_attribute_changed, this, [this] { request_update(); });
}

void ui_vchart_curve_item_t::update_data(const QVector<double>& x, const QVector<double>& y)
{
    // Levels describe the previous y, so they go before new data arrives; reduce then scans the
    // values.
    m_levels.reset();
    ui_vchart_data_item_t::update_data(x, y);
}

void ui_vchart_curve_item_t::update_data(const QVector<double>& x, const QVector<double>& y,
                                         std::shared_ptr<const lib_minmax_levels_t> levels)
{
    // Levels of another length would index the wrong samples, so such data takes the plain path
    // and is scanned.
    if (!levels || levels->size() != static_cast<size_t>(y.size()) || y.isEmpty())
        return update_data(x, y);
    m_levels = std::move(levels);
    const auto [lo, hi] = m_levels->range(y.constData(), 0, static_cast<size_t>(y.size()));
    const x_values_t xs(x);
    const double x_first = xs.at(0), x_last = xs.at(static_cast<size_t>(y.size() - 1));
    // As x ascends, its first and last values are its bounds, and no scan of x is needed.
    ui_vchart_data_item_t::update_data(x, y, QRectF(QPointF(x_first, lo), QPointF(x_last, hi)));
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

// Cuts the data to the visible slice, then splits that slice into evenly spaced columns and emits
// the maximum and minimum of each. A slice with no more samples than columns is returned
// unchanged.
std::vector<QPointF> ui_vchart_curve_item_t::reduce(const QVector<double>& x, const QVector<double>& ys,
                                                    double view_x_min, double view_x_max, double pixel_width,
                                                    const lib_minmax_levels_t* levels)
{
    std::vector<QPointF> out;
    const x_values_t xs(x);
    const size_t n = static_cast<size_t>(ys.size());
    if (n == 0)
        return out;
    // Visible slice, keeping one sample beyond each edge so the line reaches the border.
    size_t first = 0, last = n - 1, lo = 0, hi = 0;
    // A view edge outside the data finds no bracket and keeps the default end. For index x and a
    // view of 2.5 to 7.2, the slice is 2 to 8.
    if (xs.bracket(n, view_x_min, lo, hi))
        first = lo;
    if (xs.bracket(n, view_x_max, lo, hi))
        last = hi;
    if (last < first)
        return out;
    const size_t count = last - first + 1;
    const double fx = xs.at(first), lx = xs.at(last);
    const double view_span = view_x_max - view_x_min;
    // Columns cover the slice's share of the width: data spanning 1000 in a view of 2000 and 800
    // pixels gets 400. At least two are used, so the division by m - 1 below stays valid.
    long columns = view_span > 0 ? static_cast<long>((lx - fx) * pixel_width / view_span) : 0;
    const size_t m = static_cast<size_t>(std::max(columns, 2L));
    if (m >= count) {
        for (size_t i = first; i <= last; ++i)
            out.emplace_back(xs.at(i), ys[static_cast<int>(i)]);
        return out;
    }
    // Centres run from the first x to the last inclusive. With fx = 0, lx = 100 and m = 5 the step
    // is 25, and column 1 takes x from 12.5 up to but not including 37.5.
    const double step = (lx - fx) / static_cast<double>(m - 1);
    const double big = std::numeric_limits<double>::max();
    out.reserve(2 * m);
    size_t i = first;
    for (size_t k = 0; k < m; ++k) {
        const double centre = fx + static_cast<double>(k) * step;
        double y_max = -big, y_min = big;
        // The column's samples: up to the first x at its end (the last column takes the rest).
        size_t end = i;
        // Taking the rest here keeps rounding in the column ends from dropping the final sample.
        if (k + 1 == m)
            end = last + 1;
        else if (levels)
            end = xs.lower_bound(i, last + 1, centre + step / 2);
        else
            while (end <= last && xs.at(end) < centre + step / 2)
                ++end;
        const bool any = end > i;
        if (levels && any) {
            const auto [y_lo, y_hi] = levels->range(ys.constData(), i, end);
            y_min = std::min(y_min, y_lo);  // all-NaN columns stay at the sentinels
            y_max = std::max(y_max, y_hi);
        }
        // The running value must stay the first argument: a NaN sample compares false, and
        // std::max and std::min then return that first argument.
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
        const x_values_t xs(x_data());
        const auto& ys = y_data();
        for (int i = 0; i < ys.size(); ++i)
            add(xs.at(static_cast<size_t>(i)), ys[i], i == 0);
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
    // Range, size and log flags form the cache key; data and reduction changes clear m_pathValid
    // instead. The pen is applied at each draw, so a colour change needs no new path.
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
