/*
 * Draws constellation points as circles and tracks which one is hovered and which one was clicked.
 * Mouse events go through item_event, where hit turns the position into a point index, and the
 * index setters emit signals and request a redraw only when the index changes. _draw works on the
 * same pixel points, adding symbol labels when none of them overlap and painting the two marks
 * last. An index of -1 stands for no point.
 */
#include "ui_constellation_scatter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

ui_constellation_scatter_t::ui_constellation_scatter_t(ui_vchart_graphics_t* parent_item)
    : ui_vchart_scatter_item_t(parent_item)
{
    set_attribute("pen_color", QColor("#777"));
    set_attribute("text_color", QColor("#ccc"));
    set_attribute("text_size", 12);
    set_attribute("brush_color", QColor("#FFD700"));
    set_attribute("brush_color::selected", QColor("#1f0"));
    set_attribute("brush_color::hovered", QColor("#f10"));
    // Serves both as the drawn radius and as the reach of the hit test, so changing it alters
    // both.
    set_attribute("point_radii", 4);
}

void ui_constellation_scatter_t::set_show_symbol(bool show)
{
    if (show == m_showSymbol)
        return;
    m_showSymbol = show;
    emit sig_plot_changed();
}

void ui_constellation_scatter_t::set_symbols(const std::vector<uint32_t>& symbols)
{
    m_symbols = symbols;
    emit sig_plot_changed();
}

void ui_constellation_scatter_t::set_show_selected(bool show)
{
    if (show == m_showSelected)
        return;
    m_showSelected = show;
    emit sig_plot_changed();
}

// A click on empty space arrives as -1 and is reported like any other change; clicking the
// selected point again emits nothing.
void ui_constellation_scatter_t::set_selected_index(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    emit sig_point_selected(index);
    emit sig_plot_changed();
}

void ui_constellation_scatter_t::set_hovered_index(int index)
{
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    emit sig_point_hovered(index);
    emit sig_plot_changed();
}

int ui_constellation_scatter_t::hit(const std::vector<QPointF>& points, int mx, int my, int r)
{
    // With r = 4, a point at (10, 10) is hit from (12, 12), distance 4, but not from (13, 12),
    // distance 5. Where markers overlap the lowest index wins, although later points are drawn on
    // top.
    for (size_t i = 0; i < points.size(); ++i)
        if (std::fabs(points[i].x() - mx) + std::fabs(points[i].y() - my) <= r)
            return static_cast<int>(i);
    return -1;
}

QString ui_constellation_scatter_t::symbol_label(uint32_t symbol)
{
    return QString::number(symbol, 16).toUpper();
}

void ui_constellation_scatter_t::_data_changed()
{
    ui_vchart_scatter_item_t::_data_changed();
    // Assigned directly rather than through set_hovered_index, so sig_point_hovered is not emitted
    // here.
    m_hoveredIndex = -1;
}

bool ui_constellation_scatter_t::item_event(QEvent* event)
{
    if (event->type() == QEvent::Leave) {  // the mouse has gone: so has the mark under it
        set_hovered_index(-1);
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
        return false;
    // The cast is valid because only button presses and mouse moves get past the test above.
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int r = get_attribute("point_radii").toInt();
    const int mx = static_cast<int>(std::lround(mouse->localPos().x()));
    const int my = static_cast<int>(std::lround(mouse->localPos().y()));
    const int index = hit(pixel_points(), mx, my, r);
    if (event->type() == QEvent::MouseButtonPress) {
        set_selected_index(index);
        return false;
    }
    // Moves that were synthesized from other input show no tool tip. Away from the points the text
    // is empty, which makes QToolTip hide the tip on display.
    if (mouse->source() == Qt::MouseEventNotSynthesized) {
        const QString tip = index < 0 ? QString()
                                      : QString("%1\n%2").arg(x_data()[index], 0, 'g', 6).arg(y_data()[index], 0, 'g', 6);
        QToolTip::showText(mouse->globalPos(), tip);
    }
    set_hovered_index(index);
    return false;
}

QRect ui_constellation_scatter_t::label_rect(const QPointF& point, double radius, const QFontMetrics& fm,
                                            const QString& text)
{
    const int w = fm.horizontalAdvance(text) + 2, h = fm.height();
    const int x = static_cast<int>(std::lround(point.x() - w / 2.0));
    // With radius 4 and height 14, a point at y = 30 gets its label at 26 - 14 = 12. At y = 10
    // that would be -8, so the label goes below, at 14.
    const int above = static_cast<int>(std::lround(point.y() - radius)) - h;
    // Above the point, or below it where the top edge would cut the label off.
    return QRect(x, above >= 0 ? above : static_cast<int>(std::lround(point.y() + radius)), w, h);
}

// Takes the list by value because it sorts it: _draw still needs its own list in point order to
// match each label to its point.
bool ui_constellation_scatter_t::labels_fit(std::vector<QRect> rects)
{
    // Sweep in x: only rectangles that start before this one ends can overlap it.
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size() && rects[j].left() <= rects[i].right(); ++j)
            if (rects[i].intersects(rects[j]))
                return false;
    return true;
}

void ui_constellation_scatter_t::_draw(QPainter* painter)
{
    if (!view_box())
        return;
    const std::vector<QPointF>& p = pixel_points();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    _apply_pen(painter);
    const double r = get_attribute("point_radii").toInt();
    QFont font;
    font.setPixelSize(get_attribute("text_size").toInt());
    const QFontMetrics fm(font);
    std::vector<QRect> rects;
    // Labels need exactly one symbol per point. Otherwise rects stays empty, and that alone
    // switches them off.
    if (m_showSymbol && m_symbols.size() == p.size())
        for (size_t i = 0; i < p.size(); ++i)
            rects.push_back(label_rect(p[i], r, fm, symbol_label(m_symbols[i])));
    const bool labels = !rects.empty() && labels_fit(rects);
    const QPen point_pen(get_attribute("pen_color").value<QColor>());
    const QPen label_pen(text_color());
    painter->setFont(font);
    for (size_t i = 0; i < p.size(); ++i) {
        painter->setPen(point_pen);
        painter->drawEllipse(QRectF(p[i].x() - r, p[i].y() - r, 2 * r, 2 * r));
        if (labels) {
            painter->setPen(label_pen);
            painter->drawText(rects[i], Qt::AlignCenter, symbol_label(m_symbols[i]));
        }
    }
    // Repaints one marker with another brush over the finished points. The range check matters
    // because a selected index can outlive the points it was chosen from.
    auto mark = [&](int index, const char* brush) {
        if (index < 0 || index >= static_cast<int>(p.size()))
            return;
        painter->setBrush(get_attribute(brush).value<QColor>());
        painter->drawEllipse(QRectF(p[index].x() - r, p[index].y() - r, 2 * r, 2 * r));
    };
    if (m_showSelected)
        mark(m_selectedIndex, "brush_color::selected");
    // Drawn after the selection, so the hover colour shows when both fall on the same point.
    mark(m_hoveredIndex, "brush_color::hovered");
    painter->restore();
}
