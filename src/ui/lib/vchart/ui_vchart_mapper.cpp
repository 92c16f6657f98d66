/*
 * Converts between data values and pixels by linear interpolation over a range. On a logarithmic
 * axis a value is first turned into decades, the unit the range is already in, and to_data undoes
 * that after to_range has inverted the interpolation. set_log must therefore match the range's
 * units.
 */
#include "ui_vchart_mapper.h"

#include <cmath>

namespace {
constexpr double TINY_SPAN = 1e-16;
// Where a value at or below zero lands on a logarithmic axis: far below any range, yet
// small enough that pixel arithmetic stays exact.
constexpr double LOG_FLOOR = -400.0;

double axis_units(double v, bool log)
{
    if (!log)
        return v;
    return v > 0 ? std::log10(v) : LOG_FLOOR;
}
}  // namespace

ui_vchart_mapper_t::ui_vchart_mapper_t(const ui_vchart_range_t& range, double width, double height)
    : m_range(range), m_width(width), m_height(height)
{
}

ui_vchart_mapper_t::ui_vchart_mapper_t(const ui_vchart_range_t& range, const QRectF& area)
    : m_range(range), m_left(area.left()), m_top(area.top()), m_width(area.width()), m_height(area.height())
{
}

double ui_vchart_mapper_t::x_to_pixel(double x) const
{
    const double span = m_range.x_max - m_range.x_min;
    // A span this close to zero cannot be divided by, so each value lands in the middle.
    if (std::fabs(span) < TINY_SPAN)
        return m_left + m_width / 2;
    // On a logarithmic axis of 1 to 5 decades and 400 pixels, x = 1000 is 3 decades and lands at
    // 200 from the left.
    return m_left + m_width * (axis_units(x, m_logX) - m_range.x_min) / span;
}

double ui_vchart_mapper_t::y_to_pixel(double y) const
{
    const double span = m_range.y_max - m_range.y_min;
    if (std::fabs(span) < TINY_SPAN)
        return m_top + m_height / 2;
    // Subtracting from the bottom flips the axis: with range 0 to 10 and height 100, y = 2 lands
    // at 80.
    return m_top + m_height - m_height * (axis_units(y, m_logY) - m_range.y_min) / span;
}

QPointF ui_vchart_mapper_t::to_pixel(double x, double y) const
{
    return {x_to_pixel(x), y_to_pixel(y)};
}

QPointF ui_vchart_mapper_t::to_data(const QPointF& pixel) const
{
    const QPointF r = to_range(pixel);
    return {m_logX ? std::pow(10.0, r.x()) : r.x(), m_logY ? std::pow(10.0, r.y()) : r.y()};
}

QPointF ui_vchart_mapper_t::to_range(const QPointF& pixel) const
{
    const double px = pixel.x() - m_left, py = pixel.y() - m_top;
    // An area without width or height yields the low end of the range instead of dividing by zero.
    const double x = m_width > 0 ? m_range.x_min + px * (m_range.x_max - m_range.x_min) / m_width : m_range.x_min;
    const double y = m_height > 0 ? m_range.y_min + (m_height - py) * (m_range.y_max - m_range.y_min) / m_height
                                  : m_range.y_min;
    return {x, y};
}
