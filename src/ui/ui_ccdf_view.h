#pragma once
// The "CCDF" tab: the share of samples whose power exceeds the mean by a level, in percent
// on a logarithmic axis, beside the curve of complex Gaussian noise for reference.

#include <QFrame>

#include "lib_signal_figures.h"

class QLabel;
class ui_vchart_curve_item_t;
class ui_vchart_plot_widget_t;

class ui_ccdf_view_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_ccdf_view_t(QWidget* parent = nullptr);

    void show_figures(const lib_signal_figures_t& figures, size_t sample_count);
    // Complex Gaussian noise from 0 dB down to where one of sample_count samples remains.
    static void gaussian_reference(size_t sample_count, QVector<double>& x_db, QVector<double>& y_pct);

    ui_vchart_plot_widget_t* plot() const { return m_plot; }
    ui_vchart_curve_item_t* curve() const { return m_curve; }
    // "3.2 dB: 1.23 % of samples (noise 2.4 %)": the curves at the level under the mouse.
    QString readout_at(double db) const;
    ui_vchart_curve_item_t* reference() const { return m_reference; }
    ui_vchart_curve_item_t* unclipped() const { return m_unclipped; }

public slots:
    void refresh();

private:
    ui_vchart_plot_widget_t* m_plot;
    ui_vchart_curve_item_t* m_curve;
    ui_vchart_curve_item_t* m_reference;
    ui_vchart_curve_item_t* m_unclipped;  // before the crest-factor reduction, when it ran
    QLabel* m_legend;
};
