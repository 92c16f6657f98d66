#pragma once
// A constellation plot: square, symmetric about the origin, markers with optional symbol
// labels, hover and selection; a double click can open a larger copy in a window.

#include <vector>

#include "ui_vchart_plot_widget.h"

class ui_constellation_scatter_t;
class ui_constellation_vb_t;

class ui_constellation_chart_t : public ui_vchart_plot_widget_t {
    Q_OBJECT
public:
    explicit ui_constellation_chart_t(QWidget* parent = nullptr);

    void set_data(const QVector<double>& x, const QVector<double>& y, const std::vector<uint32_t>& symbols);
    void set_show_symbol(bool show);
    void set_viewer_enabled(bool enabled) { m_viewerEnabled = enabled; }
    bool viewer_enabled() const { return m_viewerEnabled; }
    void set_square_view(bool square);
    void set_tick_step(double step);
    ui_constellation_scatter_t* get_scatter() const { return m_scatter; }
    ui_constellation_vb_t* view_box() const;

    // Opens the "Constellation Viewer" window with a copy of these points; returns it.
    QWidget* open_viewer();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ui_constellation_scatter_t* m_scatter;
    bool m_viewerEnabled = false;
};
