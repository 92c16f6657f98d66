/*
 * Lays out and draws one axis from the linked view box's range. tick_values and tick_labels give
 * matching lists, label_rects places those labels that fit, and _draw_picture paints the line,
 * labels and title. A change of range or size in the view box clears the picture. Grid lines are
 * separate: paint_grid is called with a painter and the plot's rectangle and uses the same ticks,
 * so lines and labels agree.
 */
#include "ui_vchart_axis_item.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui_value_format.h"
#include "ui_vchart_ticks.h"
#include "ui_vchart_view_box.h"

ui_vchart_axis_item_t::ui_vchart_axis_item_t(Qt::Edge edge, ui_vchart_graphics_t* parent_item, QWidget* parent)
    : ui_vchart_picture_t(parent_item, parent), m_edge(edge)
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    set_attribute("font", font);
    set_attribute("text_color", QColor("#888"));
    set_attribute("axis_color", QColor("#888"));
    set_attribute("grid_color", QColor(48, 48, 48));
    // Stored as an int because paint_grid reads it back with toInt.
    set_attribute("grid_line_style", static_cast<int>(Qt::DashLine));
    if (is_horizontal())
        setFixedHeight(30);
    else
        setFixedWidth(30);
}

void ui_vchart_axis_item_t::set_view_box(ui_vchart_view_box_t* vb)
{
    // Without this the former view box would go on clearing this axis's picture.
    if (m_viewBox)
        disconnect(m_viewBox, nullptr, this, nullptr);
    m_viewBox = vb;
    if (!vb)
        return;
    // An axis follows only the range of its own direction, but any resize, since tick pixels
    // depend on the box's size.
    auto changed = is_horizontal() ? &ui_vchart_view_box_t::sig_x_range_changed : &ui_vchart_view_box_t::sig_y_range_changed;
    connect(vb, changed, this, &ui_vchart_axis_item_t::linked_view_changed);
    connect(vb, &ui_vchart_view_box_t::sig_vb_resized, this, &ui_vchart_axis_item_t::linked_view_changed);
    v_clear_picture();
}

ui_vchart_view_box_t* ui_vchart_axis_item_t::view_box() const
{
    return m_viewBox;
}

void ui_vchart_axis_item_t::linked_view_changed(ui_vchart_view_box_t*)
{
    v_clear_picture();
}

void ui_vchart_axis_item_t::set_label(const QString& text)
{
    m_label = text;
    v_clear_picture();
}

int ui_vchart_axis_item_t::tick_count() const
{
    if (is_horizontal())
        return m_tickCount;
    const QFont font = get_attribute("font").value<QFont>();
    const int h = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    if (h <= 0)
        return m_tickCount;
    // A vertical axis gets no more ticks than text lines fit its height: 60 pixels with a 12 pixel
    // font allow 5 instead of 11.
    return std::min(m_tickCount, height() / h);
}

QVector<double> ui_vchart_axis_item_t::tick_values() const
{
    QVector<double> ticks;
    if (!m_viewBox)
        return ticks;
    const auto& r = m_viewBox->range();
    const double lo = is_horizontal() ? r.x_min : r.y_min, hi = is_horizontal() ? r.x_max : r.y_max;
    // In logarithmic mode the range holds exponents of ten; scale and tick count play no part.
    if (is_log())
        return log_tick_values(lo, hi);
    // Ticks are chosen in the labelled unit and divided back into the view box's. With scale
    // 0.001, samples 0 to 2000 are treated as 0 to 2, and a tick at 0.5 returns as sample 500.
    ticks = ui_vchart_ticks_t::choose(lo * m_scale, hi * m_scale, tick_count()).values();
    for (double& v : ticks)
        v /= m_scale;
    return ticks;
}

bool ui_vchart_axis_item_t::is_log() const
{
    return m_viewBox && m_viewBox->log_mode(is_horizontal() ? Qt::Horizontal : Qt::Vertical);
}

QVector<double> ui_vchart_axis_item_t::log_tick_values(double lo, double hi)
{
    // Every whole decade inside; the ends themselves when the range holds none.
    QVector<double> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return ticks;
    // The ends may come in either order.
    const double a = std::min(lo, hi), b = std::max(lo, hi);
    // From -2.5 to 1.2 the whole decades are -2 to 1, giving 0.01, 0.1, 1 and 10. The cap of 64
    // bounds the list for a very wide range.
    for (double d = std::ceil(a); d <= std::floor(b) && ticks.size() < 64; ++d)
        ticks.append(std::pow(10.0, d));
    // A range of 0.2 to 0.8 holds no whole decade, so its ends are marked, at about 1.58 and 6.31.
    if (ticks.isEmpty()) {
        ticks.append(std::pow(10.0, a));
        ticks.append(std::pow(10.0, b));
    }
    return ticks;
}

QStringList ui_vchart_axis_item_t::tick_labels() const
{
    QStringList labels;
    if (!m_viewBox)
        return labels;
    if (is_log()) {
        // Plain numbers where they are short (0.001 to 100000), powers of ten beyond.
        for (double v : tick_values())
            labels.append(QString::number(v, 'g', 6));
        return labels;
    }
    // Round steps: one prefix and one number of decimals for the whole axis.
    const auto& r = m_viewBox->range();
    const double lo = is_horizontal() ? r.x_min : r.y_min, hi = is_horizontal() ? r.x_max : r.y_max;
    // These arguments must stay the same as in tick_values, because label_rects pairs ticks and
    // labels by index.
    return ui_vchart_ticks_t::choose(lo * m_scale, hi * m_scale, tick_count()).labels(m_plain);
}

void ui_vchart_axis_item_t::paint_grid(QPainter* painter, const QRect& view_rect) const
{
    if (!m_viewBox || width() == 0 || height() == 0)
        return;
    QPen pen(grid_color());
    pen.setStyle(static_cast<Qt::PenStyle>(get_attribute("grid_line_style").toInt()));
    painter->save();
    painter->setPen(pen);
    const ui_vchart_mapper_t map = m_viewBox->mapper();
    for (double v : tick_values()) {
        if (is_horizontal()) {
            // The mapper's pixels count from the view box's corner, so the rectangle's origin is
            // added to reach the painter's coordinates.
            const double x = view_rect.left() + map.x_to_pixel(v);
            painter->drawLine(QPointF(x, view_rect.top()), QPointF(x, view_rect.bottom()));
        } else {
            const double y = view_rect.top() + map.y_to_pixel(v);
            painter->drawLine(QPointF(view_rect.left(), y), QPointF(view_rect.right(), y));
        }
    }
    painter->restore();
}

QRect ui_vchart_axis_item_t::title_rect() const
{
    // Without a title the rectangle is null, and label_rects then skips its title test.
    if (m_label.isEmpty() || !m_viewBox)
        return QRect();
    const QFontMetrics fm(get_attribute("font").value<QFont>());
    const int w = fm.horizontalAdvance(m_label);
    if (is_horizontal())
        return QRect(width() - 4 - w, height() - 1 - fm.height(), w, fm.height());
    const int offset = m_viewBox->y() - y();
    // Centred on the view box, not on the axis: with offset 10, box height 200 and a text 60 wide,
    // the middle is 110 and the title starts at 80.
    const int middle = offset + m_viewBox->height() / 2;
    return QRect(0, middle - w / 2, fm.height(), w);  // the title is turned upright
}

QVector<QPair<QRect, QString>> ui_vchart_axis_item_t::label_rects() const
{
    QVector<QPair<QRect, QString>> placed;
    // The top and right axes only frame the plot; labels sit on the bottom and left.
    if (!m_viewBox || width() == 0 || height() == 0 || (m_edge != Qt::BottomEdge && m_edge != Qt::LeftEdge))
        return placed;
    const QFontMetrics fm(get_attribute("font").value<QFont>());
    const ui_vchart_mapper_t map = m_viewBox->mapper();
    const QVector<double> ticks = tick_values();
    const QStringList labels = tick_labels();
    // Turns view box pixels into the axis's own: with the axis at x 0 and the box at x 30, pixel
    // 100 becomes 130.
    const int offset = is_horizontal() ? m_viewBox->x() - x() : m_viewBox->y() - y();
    const QRect title = title_rect();
    const QRect inside = rect();
    constexpr int GAP = 4;  // between two labels
    for (int i = 0; i < ticks.size() && i < labels.size(); ++i) {
        const int w = fm.horizontalAdvance(labels[i]);
        QRect r;
        if (is_horizontal()) {
            const int px = static_cast<int>(std::lround(offset + map.x_to_pixel(ticks[i]) - w / 2.0));
            // Two pixels below the axis line where there is room; a short axis (the I/Q
            // plots' 16 pixels) still shows its labels.
            r = QRect(px, std::min(2, std::max(0, height() - fm.height())), w, fm.height());
        } else {
            // Vertical labels are centred on their tick and end 4 pixels short of the right edge,
            // where the axis line runs.
            const int py = static_cast<int>(std::lround(offset + map.y_to_pixel(ticks[i]) - fm.height() / 2.0));
            r = QRect(width() - w - 4, py, w, fm.height());
        }
        // A label that does not fit is left out: never moved onto another, never over the title.
        const QRect spaced = r.adjusted(-GAP / 2, -GAP / 2, GAP / 2, GAP / 2);
        // Ticks are taken in order, so of two labels too close together the earlier one stays.
        const bool crowded = std::any_of(placed.begin(), placed.end(),
                                         [&](const QPair<QRect, QString>& p) { return p.first.intersects(spaced); });
        if (!inside.contains(r) || crowded || (title.isValid() && title.intersects(r)))
            continue;
        placed.append({r, labels[i]});
    }
    return placed;
}

void ui_vchart_axis_item_t::_draw_picture(QPainter* painter)
{
    if (!m_viewBox || width() == 0 || height() == 0)
        return;
    const QFont font = get_attribute("font").value<QFont>();
    const QFontMetrics fm(font);
    painter->setFont(font);
    painter->setPen(axis_color());
    // The view box sits beside the axis: map along the shared edge with its offset.
    const int offset = is_horizontal() ? m_viewBox->x() - x() : m_viewBox->y() - y();
    // The line lies on the side facing the plot: the top row of a bottom axis, the last column of
    // a left one.
    switch (m_edge) {
    case Qt::BottomEdge: painter->drawLine(offset, 0, offset + m_viewBox->width(), 0); break;
    case Qt::TopEdge: painter->drawLine(offset, height() - 1, offset + m_viewBox->width(), height() - 1); break;
    case Qt::LeftEdge: painter->drawLine(width() - 1, offset, width() - 1, offset + m_viewBox->height()); break;
    case Qt::RightEdge: painter->drawLine(0, offset, 0, offset + m_viewBox->height()); break;
    }
    painter->setPen(text_color());
    // For the top and right edges this list is empty, but their line and any title are still
    // drawn.
    for (const auto& [rect, text] : label_rects())
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    if (!m_label.isEmpty()) {
        if (is_horizontal()) {
            painter->drawText(QRect(0, 0, width() - 4, height() - 1), Qt::AlignRight | Qt::AlignBottom, m_label);
        } else {
            painter->save();
            // Puts the baseline of the upright title so that it fills the strip title_rect
            // reserves: with font height 15 and descent 3 it lies at x 12, and the text spans 0 to
            // 15.
            painter->translate(fm.height() - fm.descent(), offset + m_viewBox->height() / 2.0);
            painter->rotate(-90);
            // After the turn, text runs upwards, and starting half its length back centres it on
            // the view box.
            painter->drawText(QPointF(-fm.horizontalAdvance(m_label) / 2.0, 0), m_label);
            painter->restore();
        }
    }
}
