#pragma once
// Axis on one edge of a plot: round ticks (steps of 1, 2 or 5 times a power of ten) over the
// linked view box's range, labels sharing one engineering prefix, a title, and the grid lines
// across the view box.

#include <QColor>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <cmath>

#include "ui_vchart_picture.h"

class ui_vchart_view_box_t;

class ui_vchart_axis_item_t : public ui_vchart_picture_t {
    Q_OBJECT
    Q_PROPERTY(QColor axisColor READ axis_color WRITE set_axis_color)
    Q_PROPERTY(QColor gridColor READ grid_color WRITE set_grid_color)
    Q_PROPERTY(QColor textColor READ text_color WRITE set_text_color)
public:
    ui_vchart_axis_item_t(Qt::Edge edge, ui_vchart_graphics_t* parent_item = nullptr, QWidget* parent = nullptr);

    Qt::Edge edge() const { return m_edge; }
    bool is_horizontal() const { return m_edge == Qt::TopEdge || m_edge == Qt::BottomEdge; }
    void set_view_box(ui_vchart_view_box_t* vb);
    ui_vchart_view_box_t* view_box() const;
    void set_label(const QString& text);
    const QString& label() const { return m_label; }
    int tick_count() const;
    void set_tick_count(int n)
    {
        m_tickCount = n;
        v_clear_picture();
    }
    // Plain decimal labels ("0.25", "12") instead of engineering prefixes ("250 m"), for
    // quantities that carry no unit prefix such as decibels or symbol periods.
    void set_plain_labels(bool on)
    {
        m_plain = on;
        v_clear_picture();
    }
    // Labels show value * scale (an axis over sample indices labelled in seconds: 1/fs);
    // the ticks are round in the scaled unit.
    void set_scale(double scale)
    {
        m_scale = scale > 0 && std::isfinite(scale) ? scale : 1.0;
        v_clear_picture();
    }
    double scale() const { return m_scale; }
    QVector<double> tick_values() const;
    // True when the view box shows this axis logarithmically.
    bool is_log() const;
    // The ticks of a logarithmic axis over the decades lo..hi, as values.
    static QVector<double> log_tick_values(double lo, double hi);
    QStringList tick_labels() const;
    // Where each shown label goes, in the axis's coordinates: labels that would overlap
    // another, run over the title or out of the axis are left out.
    QVector<QPair<QRect, QString>> label_rects() const;
    QRect title_rect() const;
    // Grid lines across the view box, drawn in the plot item's coordinates.
    virtual void paint_grid(QPainter* painter, const QRect& view_rect) const;

    QColor axis_color() const { return get_attribute("axis_color").value<QColor>(); }
    void set_axis_color(const QColor& c) { set_attribute("axis_color", c); }
    QColor grid_color() const { return get_attribute("grid_color").value<QColor>(); }
    void set_grid_color(const QColor& c) { set_attribute("grid_color", c); }
    QColor text_color() const { return get_attribute("text_color").value<QColor>(); }
    void set_text_color(const QColor& c) { set_attribute("text_color", c); }

public slots:
    void linked_view_changed(ui_vchart_view_box_t* vb);

protected:
    void _draw_picture(QPainter* painter) override;

private:
    Qt::Edge m_edge;
    QPointer<ui_vchart_view_box_t> m_viewBox;
    int m_tickCount = 11;
    bool m_plain = false;
    double m_scale = 1.0;
    QString m_label;
};
