#pragma once
// The data viewport of a chart: owns the visible x/y range, fits it to the data (auto
// range), pans with the left button, zooms with the right button and the wheel, and can
// follow the range of another view box.

#include <utility>
#include <QColor>
#include <QPoint>
#include <QPointer>

#include "ui_vchart_graphics.h"
#include "ui_vchart_mapper.h"

class ui_vchart_data_item_t;

class ui_vchart_view_box_t : public ui_vchart_graphics_t {
    Q_OBJECT
    Q_PROPERTY(QColor background READ background WRITE set_background)
public:
    static constexpr int LINK_X = 1;
    static constexpr int LINK_Y = 2;

    explicit ui_vchart_view_box_t(ui_vchart_graphics_t* parent_item = nullptr, QWidget* parent = nullptr);

    bool set_x_range(double min, double max);
    bool set_y_range(double min, double max);
    bool set_range(double x_min, double x_max, double y_min, double y_max);
    bool set_x_range_manually(double min, double max);
    bool set_y_range_manually(double min, double max);
    bool set_range_manually(double x_min, double x_max, double y_min, double y_max);
    const ui_vchart_range_t& range() const { return m_range; }

    void set_auto_range_x(bool on);
    void set_auto_range_y(bool on);
    bool auto_range_x() const { return m_autoX; }
    bool auto_range_y() const { return m_autoY; }
    // Fits the ranges to the data; charts with their own rule replace it.
    virtual void auto_range();
    // The pixel area (in the box's coordinates) that the ranges map onto: the whole box.
    virtual QRect view_rect() const { return rect(); }
    // The y range that auto-ranging gives data from y_lo to y_hi on an axis of tick_count
    // ticks: 10 % margins, widened to whole-number steps when the span exceeds the count.
    static std::pair<double, double> y_auto_range(double y_lo, double y_hi, int tick_count);
    // A logarithmic axis: its range is set in decades (log10 of the values shown) and
    // auto-ranging fits whole decades around the positive data.
    void set_log_mode(Qt::Orientation axis, bool on);
    bool log_mode(Qt::Orientation axis) const { return axis == Qt::Horizontal ? m_logX : m_logY; }
    // Whole decades around the positive part of lo..hi (hi alone when nothing is above zero).
    static std::pair<double, double> log_auto_range(double lo, double hi);
    void set_mouse_enabled_x(bool on) { m_mouseX = on; }
    void set_mouse_enabled_y(bool on) { m_mouseY = on; }
    void link_view(ui_vchart_view_box_t* other, int flags);
    // True when a range from lo to hi can still show distinct tick labels.
    static bool can_zoom_to(double lo, double hi);
    // Zooms about the point c (in range units) by factor f per axis (1 keeps an axis); never narrower
    // than can_zoom_to allows.
    void zoom_about(const QPointF& c, double fx, double fy);

    ui_vchart_mapper_t mapper() const;
    QList<ui_vchart_data_item_t*> data_items() const;
    QColor background() const { return get_attribute("background").value<QColor>(); }
    void set_background(const QColor& color) { set_attribute("background", color); }

signals:
    void sig_x_range_changed(ui_vchart_view_box_t* vb);
    void sig_y_range_changed(ui_vchart_view_box_t* vb);
    void sig_status_changed();
    void sig_vb_resized(ui_vchart_view_box_t* vb);
    void sig_range_changed_manually(ui_vchart_view_box_t* vb);

public slots:
    void linked_view_changed(ui_vchart_view_box_t* vb);

protected:
    // Mouse presses and moves are first offered to the data items (item_event).
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void _status_changed();
    int _left_axis_tick_count() const;

    ui_vchart_range_t m_range;
    bool m_autoX = true;
    bool m_autoY = true;
    bool m_logX = false;
    bool m_logY = false;
    bool m_mouseX = true;
    bool m_mouseY = true;
    QPointer<ui_vchart_view_box_t> m_linkX;
    QPointer<ui_vchart_view_box_t> m_linkY;
    QPoint m_pressPos;
    ui_vchart_range_t m_pressRange;
    bool m_pressed = false;
};
