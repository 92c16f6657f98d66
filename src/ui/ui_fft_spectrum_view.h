#pragma once
// The "FFT Spectrum" tab: the latest spectrum in dB against frequency.

#include <QFrame>
#include <QVector>

#include "lib_types.h"
#include "ui_spectrum_markers.h"

class QMenu;
class ui_spectrum_marker_overlay_t;
class ui_vchart_curve_item_t;
class ui_vchart_plot_widget_t;

class ui_fft_spectrum_view_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_fft_spectrum_view_t(QWidget* parent = nullptr);

    // Frequency of half-swapped bin k of an n-point spectrum at sample rate fs.
    static double bin_frequency(size_t k, size_t n, double fs);
    void show_spectrum(const lib_iq_data_arr_t& spectrum, double fs);
    ui_vchart_plot_widget_t* plot_widget() const { return m_plot; }
    ui_vchart_curve_item_t* curve() const { return m_curve; }
    ui_spectrum_markers_t& markers() { return m_markers; }
    ui_spectrum_marker_overlay_t* overlay() const { return m_overlay; }
    // The markers' commands, as the context menu offers them.
    QMenu* marker_menu() const { return m_menu; }
    // A click on the plot at this pixel of the view box: the active marker goes there.
    void click_at(const QPoint& view_box_pixel);
    // The marker drawn within a few pixels of this view box pixel, or -1: a press there
    // drags it along the trace instead of panning.
    int marker_at(const QPoint& view_box_pixel) const;

public slots:
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ui_vchart_plot_widget_t* m_plot;
    ui_vchart_curve_item_t* m_curve;
    // The frequency axis of the last refresh, shared with the curve while N and fs hold.
    QVector<double> m_x;
    double m_xRate = 0.0;
    ui_spectrum_markers_t m_markers;
    ui_spectrum_marker_overlay_t* m_overlay;
    QMenu* m_menu;
    QPoint m_pressAt;
    int m_dragging = -1;
    void _markers_changed();
    void _build_menu();
};
