/*
 * Places ticks at multiples of a base step counted from zero and paints them as labels, an axis
 * line and grid lines. Both paint_grid and _draw_picture get their ticks from _ticks, which hands
 * the view box's range and plot rectangle to make_ticks, so lines and labels agree as long as both
 * use the same font. make_ticks estimates how many labels have room, builds a list, and widens the
 * step until neighbouring labels stay apart. Tick positions are in the axis's own coordinates;
 * paint_grid has to shift them into the plot's.
 */
#include "ui_constellation_axis.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "ui_vchart_view_box.h"

namespace {

using tick_t = ui_constellation_axis_t::tick_t;

QString label_of(double v)
{
    // Six significant digits hide the round-off that build() gathers by repeated addition: 0.1 +
    // 0.1 + 0.1 reads 0.3.
    return v == 0.0 ? QString("0") : QString::number(v, 'g', 6);
}

// The smallest multiple of s0 that is at least `step` and shows no more than n ticks.
double widen_step(double step, double span, int n, double s0)
{
    // The + 1 moves the step by at least one s0 per pass. With s0 = step = 0.5, span 2.4 and n =
    // 3, 4.8 intervals are too many; floor(0.3 / 0.5) + 1 = 1 gives step 1.0, and 2.4 intervals
    // pass.
    while (span / step > n)
        step = step + (std::floor((span / n - step) / s0) + 1) * s0;
    return step;
}

// A value range laid over a pixel line with inclusive ends. For -1.2 to 1.2 over pixels 0 to 100,
// the value 0.6 lies at fraction 0.75: pixel 75 on a horizontal axis, 25 on a vertical one.
struct line_t {
    bool horizontal;
    int from, to;
    double min, max;

    int position(double v) const
    {
        const double f = (v - min) / (max - min);
        // Vertical axes grow upwards: the minimum sits at the bottom end.
        return horizontal ? static_cast<int>(std::lround(from + (to - from) * f))
                          : static_cast<int>(std::lround(to - (to - from) * f));
    }
};

QVector<tick_t> only_zero(const line_t& line)
{
    return {{0.0, "0", line.position(0.0)}};
}

// Walks outwards from zero and prepends the negative ticks, so the list ascends by value and
// labels_fit can compare list neighbours. The step must be positive or the loops would not end.
// Range -1.2 to 1.2 with step 0.5 gives -1, -0.5, 0, 0.5, 1.
QVector<tick_t> build(const line_t& line, double step)
{
    QVector<tick_t> ticks{{0.0, "0", line.position(0.0)}};
    for (double v = -step; v >= line.min; v -= step)
        ticks.prepend({v, label_of(v), line.position(v)});
    for (double v = step; v <= line.max; v += step)
        ticks.append({v, label_of(v), line.position(v)});
    return ticks;
}

bool labels_fit(const QVector<tick_t>& ticks, const line_t& line, double step, const QFontMetrics& fm)
{
    const double span = line.max - line.min;
    // Pixels between two neighbouring ticks. On a vertical axis each label has the same height, so
    // one comparison settles the whole list.
    const int spacing = static_cast<int>(std::lround(std::abs(line.to - line.from) * step / span));
    if (!line.horizontal)
        return fm.height() < spacing;
    // Labels are centred on their ticks, so half of each width reaches into the gap; the test is
    // doubled to stay in integers. Widths 20 and 24 fail at spacing 26 (44 < 44) and pass at 27
    // (44 < 46).
    for (int i = 1; i < ticks.size(); ++i) {
        const int a = fm.horizontalAdvance(ticks[i - 1].label), b = fm.horizontalAdvance(ticks[i].label);
        if (!(a + b < 2 * spacing - 8))  // at least 4 pixels between neighbours
            return false;
    }
    return true;
}

// A first estimate of how many tick intervals fit, which labels_fit later checks against the real
// labels. For 101 pixels, labels 20 wide give 5 - 1 = 4 across; a 14-pixel font gives 101 / 16 = 6
// upwards.
int label_room(bool horizontal, int length, int w0, const QFontMetrics& fm)
{
    return horizontal ? static_cast<int>(std::floor(double(length) / w0)) - 1
                      : static_cast<int>(std::floor(double(length) / (fm.height() + 2)));
}

}  // namespace

ui_constellation_axis_t::ui_constellation_axis_t(Qt::Edge edge, ui_vchart_graphics_t* parent_item)
    : ui_vchart_axis_item_t(edge, parent_item)
{
}

// Sets the base step only; the step drawn may be a larger multiple of it when labels would crowd.
void ui_constellation_axis_t::set_tick_step(double step)
{
    m_tickStep = step;
    request_update();
}

QVector<tick_t> ui_constellation_axis_t::make_ticks(double min, double max, double s0, bool horizontal, int from,
                                                     int to, const QFontMetrics& fm)
{
    const line_t line{horizontal, from, to, min, max};
    const double span = max - min;
    // The negated comparisons also catch NaN. A base step of zero must not get past here, because
    // the loops below would never advance.
    if (!(span > 0) || !std::isfinite(span) || !(s0 > 0))
        return only_zero(line);
    // At least 1, since label_room divides by this width.
    int w0 = std::max(1, fm.horizontalAdvance(QString::number(s0, 'g', 6)));
    const int length = std::abs(to - from) + 1;
    int n = label_room(horizontal, length, w0, fm);
    if (n <= 1)
        return only_zero(line);
    double step = widen_step(s0, span, n, s0);
    QVector<tick_t> ticks = build(line, step);
    // Each pass widens the step, which spreads the ticks, until the labels fit or there is room
    // for no more than one. On a vertical axis the room stays the same and only the step changes.
    while (!labels_fit(ticks, line, step, fm)) {
        if (horizontal) {
            int wider = 100;
            // Looks for the narrowest label that is still wider than the assumed width, so the
            // estimate tightens gradually. If "0.5" took 18 pixels and "-0.5" 24, w0 goes from 18
            // to 24 and 101 pixels offer room for 3 instead of 4.
            for (const tick_t& t : ticks) {
                const int w = fm.horizontalAdvance(t.label);
                if (w > w0)
                    wider = std::min(wider, w);
            }
            w0 = std::max(w0, wider);
            n = label_room(horizontal, length, w0, fm);
        }
        if (n <= 1)
            return only_zero(line);
        // Starting from step + s0 forces progress even when n would still allow the present step.
        step = widen_step(step + s0, span, n, s0);
        ticks = build(line, step);
    }
    return ticks;
}

// Adding the view box's position and subtracting this item's moves the rectangle between their
// coordinates, which relies on both positions being relative to the same parent. Callers test for
// the null result before using it.
QRect ui_constellation_axis_t::_view_rect_here() const
{
    ui_vchart_view_box_t* vb = view_box();
    if (!vb)
        return QRect();
    const QRect v = vb->view_rect();
    if (v.isNull())
        return QRect();
    return v.translated(vb->pos() - pos());
}

// Uses view_box() without a check, so callers must first make sure there is one.
QVector<tick_t> ui_constellation_axis_t::_ticks(const QRect& v, const QFontMetrics& fm) const
{
    const auto& r = view_box()->range();
    if (is_horizontal())
        return make_ticks(r.x_min, r.x_max, m_tickStep, true, v.left(), v.right(), fm);
    return make_ticks(r.y_min, r.y_max, m_tickStep, false, v.top(), v.bottom(), fm);
}

void ui_constellation_axis_t::paint_grid(QPainter* painter, const QRect& vb_geometry) const
{
    ui_vchart_view_box_t* vb = view_box();
    if (!vb || width() == 0 || height() == 0 || vb->view_rect().isNull())
        return;
    // v is the plot area in the painter's coordinates and here is the same area in this axis's. A
    // tick at 80 with here.left() = 30 and v.left() = 5 is drawn at x = 55.
    const QRect v = vb->view_rect().translated(vb_geometry.topLeft());
    const QFont font = get_attribute("font").value<QFont>();
    const QRect here = _view_rect_here();
    QPen pen(grid_color());
    pen.setStyle(static_cast<Qt::PenStyle>(get_attribute("grid_line_style").toInt()));
    painter->save();
    painter->setPen(pen);
    // The clip leaves out the last pixel column and row, so no grid line is drawn on the right or
    // bottom border.
    painter->setClipRect(QRect(v.left(), v.top(), v.width() - 1, v.height() - 1));
    for (const tick_t& t : _ticks(here, QFontMetrics(font))) {
        // Positions were computed along this axis; move them into the plot's coordinates.
        if (is_horizontal()) {
            const int x = t.position - here.left() + v.left();
            painter->drawLine(x, v.top(), x, v.bottom());
        } else {
            const int y = t.position - here.top() + v.top();
            painter->drawLine(v.left(), y, v.right(), y);
        }
    }
    painter->restore();
}

void ui_constellation_axis_t::_draw_picture(QPainter* painter)
{
    const QRect v = _view_rect_here();
    if (v.isNull() || !view_box())
        return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QVariant f = get_attribute("font");
    const QFont font = f.canConvert<QFont>() ? f.value<QFont>() : QFont();
    painter->setFont(font);
    const QFontMetrics fm(font);
    painter->setPen(text_color());
    for (const tick_t& t : _ticks(v, fm)) {
        const int w = fm.horizontalAdvance(t.label), h = fm.height();
        if (is_horizontal()) {
            // Centres the box on the tick: a 21-pixel label at 100 covers 90 to 110.
            const QRect box(t.position - (w - 1) / 2, v.bottom() + 2, w, h);
            painter->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, t.label);
        } else {
            const int right = v.left() - 4;
            const QRect box(right - (w - 1), t.position - (h - 1) / 2, w, h);
            painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, t.label);
        }
    }
    painter->setPen(axis_color());
    // The line follows the plot rectangle, not the axis item's own size, so with a square view it
    // is only as long as the square.
    switch (edge()) {
    case Qt::BottomEdge: painter->drawLine(v.left(), v.bottom(), v.right(), v.bottom()); break;
    case Qt::TopEdge: painter->drawLine(v.left(), v.top(), v.right(), v.top()); break;
    case Qt::LeftEdge: painter->drawLine(v.left(), v.top(), v.left(), v.bottom()); break;
    case Qt::RightEdge: painter->drawLine(v.right(), v.top(), v.right(), v.bottom()); break;
    }
}
