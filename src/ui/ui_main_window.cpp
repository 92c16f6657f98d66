#include "ui_main_window.h"

#include <QAction>
#include <QMenuBar>
#include <QVBoxLayout>

#include "ui_fft_spectrum_view.h"
#include "ui_iq_waveform_view.h"
#include "ui_tab_widget.h"
#include "vm_main.h"

ui_main_window_t::ui_main_window_t(QWidget* parent)
    : QMainWindow(parent),
      m_host(this),
      m_tabs(new ui_tab_widget_t),
      m_spectrum(new ui_fft_spectrum_view_t),
      m_iq(new ui_iq_waveform_view_t)
{
    setWindowTitle("Tarvex");
    vm_main_t* vm = vm_main_t::instance();
    vm->set_host(&m_host);

    auto* central = new QFrame(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_tabs->set_icon(":/image/widget/task_icon_12.svg");
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->add_tab(m_spectrum, "FFT Spectrum");
    m_tabs->add_tab(m_iq, "IQ Waveform");
    m_tabs->set_current_index(0);
    layout->addWidget(m_tabs);
    setCentralWidget(central);

    QMenu* control = menuBar()->addMenu("&Control");
    QAction* update = control->addAction("Update");
    update->setShortcut(Qt::Key_F5);
    connect(update, &QAction::triggered, vm, &vm_main_t::update, Qt::DirectConnection);
}

ui_main_window_t::~ui_main_window_t()
{
    vm_main_t::instance()->set_host(nullptr);  // back to the console host
}
