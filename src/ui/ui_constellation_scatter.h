#pragma once
// Constellation markers: circles with optional hexadecimal symbol labels, the point under
// the mouse (tool tip with its I and Q) and the clicked point, both reported by signals.

#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <vector>

#include "ui_vchart_scatter_item.h"

class ui_constellation_scatter_t : public ui_vchart_scatter_item_t {
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ text_color WRITE set_text_color)
public:
    explicit ui_constellation_scatter_t(ui_vchart_graphics_t* parent_item = nullptr);

    void set_show_symbol(bool show);
    bool show_symbol() const { return m_showSymbol; }
    void set_symbols(const std::vector<uint32_t>& symbols);
    const std::vector<uint32_t>& symbols() const { return m_symbols; }
    void set_show_selected(bool show);
    void set_selected_index(int index);
    int selected_index() const { return m_selectedIndex; }
    void set_hovered_index(int index);
    int hovered_index() const { return m_hoveredIndex; }

    QColor text_color() const { return get_attribute("text_color").value<QColor>(); }
    void set_text_color(const QColor& c) { set_attribute("text_color", c); }

    // The first point whose centre lies within a Manhattan distance r of (mx, my); -1 if none.
    static int hit(const std::vector<QPointF>& points, int mx, int my, int r);
    // Upper-case hexadecimal without prefix: 10 -> "A".
    static QString symbol_label(uint32_t symbol);
    // Where a point's label goes: just above it, or just below where the top would cut it.
    static QRect label_rect(const QPointF& point, double radius, const QFontMetrics& fm, const QString& text);

    // True when no two of these label rectangles overlap: labels are drawn only then (a
    // 1024-point map shows them once the chart is large enough, never as a block).
    static bool labels_fit(std::vector<QRect> rects);
    bool item_event(QEvent* event) override;

signals:
    void sig_point_selected(int index);
    void sig_point_hovered(int index);

protected:
    void _draw(QPainter* painter) override;
    // New points: the mark of a point under the mouse belonged to the old ones.
    void _data_changed() override;

private:
    bool m_showSymbol = true;
    std::vector<uint32_t> m_symbols;
    bool m_showSelected = true;
    int m_selectedIndex = -1;
    int m_hoveredIndex = -1;
};
