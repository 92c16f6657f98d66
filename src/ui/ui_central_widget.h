#pragma once
// The main window's body: the three parameter panels side by side in a splitter, and
// below them the spectrum and I/Q views in a tab widget over a strip of quality figures.

#include <QFrame>

class QSplitter;
class ui_ccdf_view_t;
class ui_data_source_box_t;
class ui_eye_diagram_view_t;
class ui_fft_spectrum_view_t;
class ui_filter_box_t;
class ui_iq_waveform_view_t;
class ui_modulation_box_t;
class ui_signal_figures_view_t;
class ui_tab_widget_t;

class ui_central_widget_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_central_widget_t(QWidget* parent = nullptr);

    QSplitter* splitter() const { return m_splitter; }
    ui_data_source_box_t* data_source_box() const { return m_dataSource; }
    ui_modulation_box_t* modulation_box() const { return m_modulation; }
    ui_filter_box_t* filter_box() const { return m_filter; }
    ui_tab_widget_t* tab_widget() const { return m_tabs; }
    ui_fft_spectrum_view_t* spectrum_view() const { return m_spectrum; }
    ui_iq_waveform_view_t* iq_view() const { return m_iq; }
    ui_ccdf_view_t* ccdf_view() const { return m_ccdf; }
    ui_eye_diagram_view_t* eye_view() const { return m_eye; }
    ui_signal_figures_view_t* figures_view() const { return m_figures; }

private:
    QSplitter* m_splitter;
    ui_data_source_box_t* m_dataSource;
    ui_modulation_box_t* m_modulation;
    ui_filter_box_t* m_filter;
    ui_tab_widget_t* m_tabs;
    ui_fft_spectrum_view_t* m_spectrum;
    ui_iq_waveform_view_t* m_iq;
    ui_ccdf_view_t* m_ccdf;
    ui_eye_diagram_view_t* m_eye;
    ui_signal_figures_view_t* m_figures;
};
