#pragma once
// The program's only top-level window. For now it shows the two result views in a tab
// widget and offers Update (F5); panels, menus and tool bar join it later.

#include <QMainWindow>

#include "ui_main_host.h"

class ui_fft_spectrum_view_t;
class ui_iq_waveform_view_t;
class ui_tab_widget_t;

class ui_main_window_t : public QMainWindow {
    Q_OBJECT
public:
    explicit ui_main_window_t(QWidget* parent = nullptr);
    ~ui_main_window_t() override;

    ui_tab_widget_t* tab_widget() const { return m_tabs; }
    ui_fft_spectrum_view_t* spectrum_view() const { return m_spectrum; }
    ui_iq_waveform_view_t* iq_view() const { return m_iq; }

private:
    ui_main_host_t m_host;
    ui_tab_widget_t* m_tabs;
    ui_fft_spectrum_view_t* m_spectrum;
    ui_iq_waveform_view_t* m_iq;
};
