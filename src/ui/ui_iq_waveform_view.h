#pragma once
// The "IQ Waveform" tab: I above Q against the sample index, time axes linked.

#include <QFrame>
#include <QVector>

#include "lib_types.h"

class ui_vchart_curve_item_t;
class ui_vchart_plot_widget_t;

class ui_iq_waveform_view_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_iq_waveform_view_t(QWidget* parent = nullptr);

    void show_samples(const lib_iq_data_arr_t& samples);
    ui_vchart_plot_widget_t* i_plot() const { return m_iPlot; }
    ui_vchart_plot_widget_t* q_plot() const { return m_qPlot; }
    ui_vchart_curve_item_t* i_curve() const { return m_iCurve; }
    ui_vchart_curve_item_t* q_curve() const { return m_qCurve; }

public slots:
    void refresh();

private:
    void _set_up(ui_vchart_plot_widget_t* plot, ui_vchart_curve_item_t* curve, const QString& title);
    void _refit();

    ui_vchart_plot_widget_t* m_iPlot;
    ui_vchart_plot_widget_t* m_qPlot;
    ui_vchart_curve_item_t* m_iCurve;
    ui_vchart_curve_item_t* m_qCurve;
};
