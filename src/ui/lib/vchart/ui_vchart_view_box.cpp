/*
 * Keeps the visible range of a chart and changes it on request from code, data, the mouse or a
 * linked box. m_range is written just by set_x_range and set_y_range, which refuse unusable
 * bounds, ignore an unchanged range and otherwise emit a signal and request a repaint. The manual
 * setters wrap them and end auto-ranging for the axis; dragging, zooming and linked boxes use
 * those, while auto_range uses the plain pair and so leaves its own flags on.
 */
#include "ui_vchart_view_box.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <limits>

#include "plib_func.h"
#include "ui_vchart_axis_item.h"
#include "ui_vchart_data_item.h"
#include "ui_vchart_plot_item.h"

namespace {

// The limits themselves are excluded, as well as infinities and NaN: auto_range starts from plus
// and minus the largest double, so a linear axis without data is refused here and keeps its range.
bool finite_bound(double v)
{
    const double big = std::numeric_limits<double>::max();
    return v > -big && v < big;
}

}  // namespace

ui_vchart_view_box_t::ui_vchart_view_box_t(ui_vchart_graphics_t* parent_item, QWidget* parent)
    : ui_vchart_graphics_t(parent_item, parent)
{
    set_attribute("background", QColor("#000"));
    setMouseTracking(true);
}

bool ui_vchart_view_box_t::set_x_range(double min, double max)
{
    if (!finite_bound(min) || !finite_bound(max))
        return false;
    // An equal range counts as success but sends no signal. Two boxes linked to each other stop
    // here instead of answering one another without end.
    if (min == m_range.x_min && max == m_range.x_max)
        return true;
    m_range.x_min = min;
    m_range.x_max = max;
    emit sig_x_range_changed(this);
    request_update();
    return true;
}

bool ui_vchart_view_box_t::set_y_range(double min, double max)
{
    if (!finite_bound(min) || !finite_bound(max))
        return false;
    if (min == m_range.y_min && max == m_range.y_max)
        return true;
    m_range.y_min = min;
    m_range.y_max = max;
    emit sig_y_range_changed(this);
    request_update();
    return true;
}

bool ui_vchart_view_box_t::set_range(double x_min, double x_max, double y_min, double y_max)
{
    const bool x = set_x_range(x_min, x_max);
    const bool y = set_y_range(y_min, y_max);
    return x && y;
}

bool ui_vchart_view_box_t::set_x_range_manually(double min, double max)
{
    if (!set_x_range(min, max))
        return false;
    emit sig_range_changed_manually(this);
    if (m_autoX) {
        m_autoX = false;
        _status_changed();
    }
    return true;
}

bool ui_vchart_view_box_t::set_y_range_manually(double min, double max)
{
    if (!set_y_range(min, max))
        return false;
    emit sig_range_changed_manually(this);
    if (m_autoY) {
        m_autoY = false;
        _status_changed();
    }
    return true;
}

bool ui_vchart_view_box_t::set_range_manually(double x_min, double x_max, double y_min, double y_max)
{
    const bool x = set_x_range_manually(x_min, x_max);
    const bool y = set_y_range_manually(y_min, y_max);
    return x && y;
}

void ui_vchart_view_box_t::set_auto_range_x(bool on)
{
    if (on == m_autoX)
        return;
    m_autoX = on;
    _status_changed();
}

void ui_vchart_view_box_t::set_auto_range_y(bool on)
{
    if (on == m_autoY)
        return;
    m_autoY = on;
    _status_changed();
}

// Runs after a flag is switched either way. auto_range fits just the axes whose flag is still on,
// so switching one off leaves its range where it is.
void ui_vchart_view_box_t::_status_changed()
{
    auto_range();
    emit sig_status_changed();
}

QList<ui_vchart_data_item_t*> ui_vchart_view_box_t::data_items() const
{
    QList<ui_vchart_data_item_t*> items;
    for (ui_vchart_graphics_t* child : child_items())
        if (auto* item = qobject_cast<ui_vchart_data_item_t*>(child))
            items.append(item);
    return items;
}

int ui_vchart_view_box_t::_left_axis_tick_count() const
{
    auto* plot = qobject_cast<ui_vchart_plot_item_t*>(parent_item());
    ui_vchart_axis_item_t* axis = plot ? plot->get_axis(Qt::LeftEdge) : nullptr;
    return axis ? axis->tick_count() : 0;
}

void ui_vchart_view_box_t::auto_range()
{
    if (!m_autoX && !m_autoY)
        return;
    const double big = std::numeric_limits<double>::max();
    double x_lo = big, x_hi = -big, y_lo = big, y_hi = -big;
    for (ui_vchart_data_item_t* item : data_items()) {
        const QRectF b = item->data_bounds();
        if (item->is_empty())
            continue;
        x_lo = std::min(x_lo, b.left());
        x_hi = std::max(x_hi, b.right());
        y_lo = std::min(y_lo, b.top());
        y_hi = std::max(y_hi, b.bottom());
    }
    // With no data, a linear axis passes on bounds that the setter refuses, while a logarithmic
    // one gets 0 to 1 from log_auto_range.
    if (m_autoX) {
        const auto [lo, hi] = m_logX ? log_auto_range(x_lo, x_hi) : std::make_pair(x_lo, x_hi);
        set_x_range(lo, hi);
    }
    if (m_autoY) {
        const auto [lo, hi] = m_logY ? log_auto_range(y_lo, y_hi) : y_auto_range(y_lo, y_hi, _left_axis_tick_count());
        set_y_range(lo, hi);
    }
}

void ui_vchart_view_box_t::set_log_mode(Qt::Orientation axis, bool on)
{
    bool& mode = axis == Qt::Horizontal ? m_logX : m_logY;
    if (mode == on)
        return;
    mode = on;
    auto_range();
    // The signal goes out even if the range numbers stay the same, because they now mean decades
    // instead of values, or the reverse.
    emit axis == Qt::Horizontal ? sig_x_range_changed(this) : sig_y_range_changed(this);
    request_update();
}

std::pair<double, double> ui_vchart_view_box_t::log_auto_range(double lo, double hi)
{
    if (!(hi > 0) || !std::isfinite(hi))
        return {0.0, 1.0};  // nothing to show on a logarithmic axis: one decade from 1
    if (!(lo > 0))
        lo = hi;
    // For 0.03 to 100 this gives -2 to 2. Data at exactly 100 would give 2 to 2, so the upper end
    // moves to 3 to keep a span.
    const double d_lo = std::floor(std::log10(lo)), d_hi = std::ceil(std::log10(hi));
    return {d_lo, d_hi > d_lo ? d_hi : d_lo + 1};
}

std::pair<double, double> ui_vchart_view_box_t::y_auto_range(double y_lo, double y_hi, int tick_count)
{
    const double span = std::fabs(y_hi - y_lo);
    if (!(span > 1e-9 * std::max(std::fabs(y_lo), std::fabs(y_hi))) && std::isfinite(y_lo) && std::isfinite(y_hi)) {
        // A flat trace: a range around its level, so that the labels read as numbers of a
        // few digits instead of one value written to fifteen.
        const double level = 0.5 * (y_lo + y_hi);
        // A level of 5 gives 4.5 to 5.5; a level of zero has no size to scale by and gives -1 to
        // 1.
        const double half = level != 0.0 ? 0.1 * std::fabs(level) : 1.0;
        return {level - half, level + half};
    }
    const double margin = 0.1 * span;
    if (tick_count > 1 && span > tick_count && std::isfinite(span)) {
        // Widen to whole numbers so that every tick falls on an integer.
        const double step = std::ceil(1.2 * span / (tick_count - 1));
        // For 0 to 47 and 6 ticks the step is 56.4 / 5 rounded up to 12, and the start is -4.7
        // rounded down to -5, so the range is -5 to 55.
        const double lo = std::floor(y_lo - margin);
        return {lo, lo + (tick_count - 1) * step};
    }
    return {y_lo - margin, y_hi + margin};
}

// Replaces earlier links. The old connections go first, or linking the same box again would call
// the slot twice for each change. A null box or no flags just unlinks. The range is not copied
// here; it follows at the other box's next change.
void ui_vchart_view_box_t::link_view(ui_vchart_view_box_t* other, int flags)
{
    for (auto* previous : {m_linkX.data(), m_linkY.data()})
        if (previous)
            disconnect(previous, nullptr, this, nullptr);
    m_linkX = nullptr;
    m_linkY = nullptr;
    if (!other)
        return;
    if (flags & LINK_X) {
        m_linkX = other;
        connect(other, &ui_vchart_view_box_t::sig_x_range_changed, this, &ui_vchart_view_box_t::linked_view_changed);
    }
    if (flags & LINK_Y) {
        m_linkY = other;
        connect(other, &ui_vchart_view_box_t::sig_y_range_changed, this, &ui_vchart_view_box_t::linked_view_changed);
    }
}

void ui_vchart_view_box_t::linked_view_changed(ui_vchart_view_box_t* vb)
{
    if (!vb)
        return;
    const auto& r = vb->range();
    const bool x = vb == m_linkX, y = vb == m_linkY;
    if (x && y)
        set_range_manually(r.x_min, r.x_max, r.y_min, r.y_max);
    else if (x)
        set_x_range_manually(r.x_min, r.x_max);
    else if (y)
        set_y_range_manually(r.y_min, r.y_max);
}

ui_vchart_mapper_t ui_vchart_view_box_t::mapper() const
{
    const QRect r = view_rect();
    ui_vchart_mapper_t map(m_range, QRectF(r.left(), r.top(), r.width(), r.height()));
    map.set_log(m_logX, m_logY);
    return map;
}

// The first item that returns true keeps the event from the handlers below, so a press that it
// takes starts no drag.
bool ui_vchart_view_box_t::event(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::Leave) {
        for (ui_vchart_data_item_t* item : data_items())
            if (item->item_event(event))
                return true;
    }
    return ui_vchart_graphics_t::event(event);
}

bool ui_vchart_view_box_t::can_zoom_to(double lo, double hi)
{
    // Labels grow to at most 15 significant digits and doubles carry about 16: below
    // this relative span neighbouring ticks could no longer be told apart.
    const double span = std::fabs(hi - lo);
    const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
    // Around 1e9 the narrowest span is 0.1. The last test refuses a zero span at zero, where the
    // relative limit is itself zero.
    return std::isfinite(span) && span >= 1e-10 * magnitude && span > 1e-300;
}

void ui_vchart_view_box_t::zoom_about(const QPointF& c, double fx, double fy)
{
    const auto& r = m_range;
    if (!m_mouseX)
        fx = 1.0;
    if (!m_mouseY)
        fy = 1.0;
    // r refers to the live range, so all four ends are computed before a setter can change it. The
    // point c keeps its place: 0 to 10 zoomed by 0.5 about 2 becomes 1 to 6.
    const double x0 = c.x() + (r.x_min - c.x()) * fx, x1 = c.x() + (r.x_max - c.x()) * fx;
    const double y0 = c.y() + (r.y_min - c.y()) * fy, y1 = c.y() + (r.y_max - c.y()) * fy;
    if (m_mouseX && can_zoom_to(x0, x1))
        set_x_range_manually(x0, x1);
    if (m_mouseY && can_zoom_to(y0, y1))
        set_y_range_manually(y0, y1);
}

void ui_vchart_view_box_t::resizeEvent(QResizeEvent* event)
{
    ui_vchart_graphics_t::resizeEvent(event);
    emit sig_vb_resized(this);
}

void ui_vchart_view_box_t::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = QPoint(static_cast<int>(std::round(event->localPos().x())),
                        static_cast<int>(std::round(event->localPos().y())));
    m_pressRange = m_range;
    m_pressed = true;
    event->accept();
}

void ui_vchart_view_box_t::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const ui_vchart_mapper_t at_press(m_pressRange, width(), height());
    // Both points use the range stored at the press, so each move gives the total shift since then
    // and rounding does not build up.
    const QPointF p0 = at_press.to_data(m_pressPos);
    const QPointF p1 = at_press.to_data(event->localPos());
    const auto& r = m_pressRange;
    if (event->buttons() & Qt::LeftButton) {
        // Dragging to the right lowers the range, so the data follows the mouse: from 5 to 7 in a
        // range of 0 to 10 gives dx = -2 and the range -2 to 8.
        const double dx = p0.x() - p1.x(), dy = p0.y() - p1.y();
        if (m_mouseX)
            set_x_range_manually(r.x_min + dx, r.x_max + dx);
        if (m_mouseY)
            set_y_range_manually(r.y_min + dy, r.y_max + dy);
    } else if (event->buttons() & Qt::RightButton) {
        // 35 pixels to the right give 1.02 to the power -35, about 0.5, which halves the x span
        // about the pressed point; moving up narrows y the same way.
        const double fx = std::pow(1.02, m_pressPos.x() - event->localPos().x());
        const double fy = std::pow(1.02, event->localPos().y() - m_pressPos.y());
        if (m_mouseX)
            set_x_range_manually(p0.x() + (r.x_min - p0.x()) * fx, p0.x() + (r.x_max - p0.x()) * fx);
        if (m_mouseY)
            set_y_range_manually(p0.y() + (r.y_min - p0.y()) * fy, p0.y() + (r.y_max - p0.y()) * fy);
    }
}

void ui_vchart_view_box_t::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    m_pressPos = QPoint();
    m_pressRange = ui_vchart_range_t();
}

void ui_vchart_view_box_t::mouseDoubleClickEvent(QMouseEvent* event)
{
    set_auto_range_x(true);
    set_auto_range_y(true);
    event->ignore();  // the chart widget may want the double click too
}

void ui_vchart_view_box_t::wheelEvent(QWheelEvent* event)
{
    const double f = event->angleDelta().y() > 0 ? 0.5 : 2.0;
    zoom_about(mapper().to_range(event->position()), f, f);
    event->accept();
}
