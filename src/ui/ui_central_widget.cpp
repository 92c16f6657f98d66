/*
 * Lays out the main area from top to bottom: a splitter with the three settings panels, the tabbed
 * charts and the signal figures. The constructor does all the work, and no signals are connected
 * here.
 */
#include "ui_central_widget.h"

#include <QSplitter>
#include <QVBoxLayout>

#include "ui_ccdf_view.h"
#include "ui_data_source_box.h"
#include "ui_eye_diagram_view.h"
#include "ui_fft_spectrum_view.h"
#include "ui_filter_box.h"
#include "ui_iq_waveform_view.h"
#include "ui_modulation_box.h"
#include "ui_signal_figures_view.h"
#include "ui_tab_widget.h"

namespace {
// Caps the two outer panels, so the modulation panel between them takes the width left over.
constexpr int SIDE_PANEL_WIDTH = 288;
// The charts stay readable however small the window is made: it stops shrinking instead.
constexpr int CHART_MIN_WIDTH = 480;
constexpr int CHART_MIN_HEIGHT = 240;
}

// The widgets are made without a parent; the splitter and the layout adopt those added to them.
ui_central_widget_t::ui_central_widget_t(QWidget* parent)
    : QFrame(parent),
      m_splitter(new QSplitter(Qt::Horizontal)),
      m_dataSource(new ui_data_source_box_t),
      m_modulation(new ui_modulation_box_t),
      m_filter(new ui_filter_box_t),
      m_tabs(new ui_tab_widget_t),
      m_spectrum(new ui_fft_spectrum_view_t),
      m_iq(new ui_iq_waveform_view_t),
      m_ccdf(new ui_ccdf_view_t),
      m_eye(new ui_eye_diagram_view_t),
      m_figures(new ui_signal_figures_view_t)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    m_splitter->setHandleWidth(1);
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_splitter->addWidget(m_dataSource);
    m_splitter->addWidget(m_modulation);
    m_splitter->addWidget(m_filter);
    // Indexes count the panels in the order added, so these calls must follow addWidget. Panel 1
    // keeps the default and can be dragged shut.
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(2, false);
    m_dataSource->setMaximumWidth(SIDE_PANEL_WIDTH);
    m_filter->setMaximumWidth(SIDE_PANEL_WIDTH);
    layout->addWidget(m_splitter);

    m_tabs->set_icon(":/image/widget/task_icon_12.svg");
    // Expanding in height, against the splitter's Preferred, gives the charts the spare height.
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->setMinimumSize(CHART_MIN_WIDTH, CHART_MIN_HEIGHT);
    m_tabs->add_tab(m_spectrum, "FFT Spectrum");
    m_tabs->add_tab(m_iq, "IQ Waveform");
    m_tabs->add_tab(m_ccdf, "CCDF");
    m_tabs->add_tab(m_eye, "Eye");
    m_tabs->set_current_index(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_figures);
}
