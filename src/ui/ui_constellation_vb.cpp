/*
 * Keeps the plot area square on request and the axis ranges symmetric about the origin. Each
 * resize recomputes the centred square that view_rect returns in square mode, while auto_range
 * derives one half range from the data and applies it to both axes.
 */
#include "ui_constellation_vb.h"

#include <cmath>
#include <limits>

#include "ui_vchart_data_item.h"

ui_constellation_vb_t::ui_constellation_vb_t(QWidget* parent) : ui_vchart_view_box_t(nullptr, parent)
{
    connect(this, &ui_vchart_graphics_t::sig_resized, this, &ui_constellation_vb_t::_update_square);
}

void ui_constellation_vb_t::set_square(bool square)
{
    m_square = square;
    // The plot area may have changed though the widget's size has not, so listeners are told as if
    // it had been resized.
    emit sig_vb_resized(this);
}

QRect ui_constellation_vb_t::view_rect() const
{
    return m_square ? m_squareRect : rect();
}

// The largest centred square, with inclusive edges. A 101 by 60 area at the origin gives s = 60
// and centre (50, 29), hence columns 21 to 80 and rows 0 to 59.
QRect ui_constellation_vb_t::square_of(const QRect& r)
{
    const int s = std::min(r.right() - r.left() + 1, r.bottom() - r.top() + 1);
    // Floor division: the centre of an even span rounds towards the top left.
    auto half = [](int v) { return static_cast<int>(std::floor(v / 2.0)); };
    const int cx = half(r.left() + r.right()), cy = half(r.top() + r.bottom());
    const int left = cx - half(s - 1), top = cy - half(s - 1);
    return QRect(QPoint(left, top), QPoint(left + s - 1, top + s - 1));
}

// Adds a 20 percent margin and never goes below 1.2, so the unit circle stays in view: 0.5 gives
// 1.2, and 2 gives 2.4.
double ui_constellation_vb_t::symmetric_half_range(double m)
{
    return 1.2 * m < 1.2 ? 1.2 : 1.2 * m;
}

void ui_constellation_vb_t::_update_square()
{
    m_squareRect = square_of(rect());
}

void ui_constellation_vb_t::auto_range()
{
    const double big = std::numeric_limits<double>::max();
    double x_lo = big, x_hi = -big, y_lo = big, y_hi = -big;
    for (ui_vchart_data_item_t* item : data_items()) {
        if (item->is_empty())
            continue;
        const QRectF b = item->data_bounds();
        x_lo = std::min(x_lo, b.left());
        x_hi = std::max(x_hi, b.right());
        y_lo = std::min(y_lo, b.top());
        y_hi = std::max(y_hi, b.bottom());
    }
    // The coordinate farthest from zero on either axis decides. With x from -0.3 to 1 and y from
    // -2 to 0.5, m is 2 and both axes run from -2.4 to 2.4.
    const double m = std::max({std::fabs(x_lo), std::fabs(x_hi), std::fabs(y_lo), std::fabs(y_hi)});
    // With no points m is the largest double and R overflows: the setters refuse it and
    // the ranges stay as they were.
    const double r = symmetric_half_range(m);
    set_x_range(-r, r);
    set_y_range(-r, r);
}
