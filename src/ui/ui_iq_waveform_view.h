#pragma once
// The "IQ Waveform" tab: I above Q against time (sample index or seconds, switched from the
// context menu and remembered), time axes linked, the sample under the mouse read out.

#include <QFrame>
#include <QVector>

#include "lib_types.h"

class QMenu;
class ui_frame_timeline_t;
class ui_vchart_curve_item_t;
class ui_vchart_readout_t;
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
    ui_vchart_readout_t* i_readout() const { return m_iReadout; }
    bool time_in_seconds() const { return m_seconds; }
    void set_time_in_seconds(bool on);
    // The sample rate the seconds axis uses (the design's, taken on refresh).
    void set_sample_rate(double fs);
    QMenu* menu() const { return m_menu; }
    ui_frame_timeline_t* timeline() const { return m_timeline; }

public slots:
    void refresh();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString _readout(const ui_vchart_curve_item_t* curve, const QString& name, double x) const;
    void _apply_time_axis();
    void _set_up(ui_vchart_plot_widget_t* plot, ui_vchart_curve_item_t* curve, const QString& title);
    void _refit();

    ui_vchart_plot_widget_t* m_iPlot;
    ui_vchart_plot_widget_t* m_qPlot;
    ui_vchart_curve_item_t* m_iCurve;
    ui_vchart_curve_item_t* m_qCurve;
    ui_vchart_readout_t* m_iReadout;
    ui_vchart_readout_t* m_qReadout;
    QMenu* m_menu;
    ui_frame_timeline_t* m_timeline = nullptr;
    bool m_seconds = false;
    double m_fs = 0.0;
};
