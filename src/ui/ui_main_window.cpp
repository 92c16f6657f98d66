#include "ui_main_window.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QMenuBar>
#include <QPropertyAnimation>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cmath>

#include "ui_central_widget.h"
#include "ui_dialog_about.h"
#include "ui_dialog_add_header.h"
#include "ui_dialog_download_waveform_data.h"
#include "ui_help_window.h"
#include "ui_menu.h"
#include "vm_main.h"

namespace {

const char* const DEFAULT_WEBSITE = "https://tarvex.example.org/";

// One rise from 0.1 to 1 and back within each cycle.
qreal pulse_curve(qreal t)
{
    return std::sin(3.1415 * t);
}

QAction* add_entry(QMenu* menu, const QString& text, const QKeySequence& shortcut, const std::function<void()>& run)
{
    QAction* action = menu->addAction(text);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, menu, run, Qt::DirectConnection);
    return action;
}

}  // namespace

ui_main_window_t::ui_main_window_t(QWidget* parent) : QMainWindow(parent), m_host(this), m_central(nullptr)
{
    setWindowTitle("Tarvex");
    // Before any panel exists: the panels' file questions and messages go to this window.
    vm_main_t::instance()->set_host(&m_host);
    m_central = new ui_central_widget_t(this);
    setCentralWidget(m_central);
    _build_menus();
    _build_tool_bar();
    _build_pulse();
}

ui_main_window_t::~ui_main_window_t()
{
    vm_main_t::instance()->set_host(nullptr);  // back to the console host
}

ui_main_window_t* ui_main_window_t::find()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ui_main_window_t*>(w))
            return window;
    return nullptr;
}

QString ui_main_window_t::website()
{
    return QSettings("Tarvex", "Tarvex").value("help/website", DEFAULT_WEBSITE).toString();
}

ui_tab_widget_t* ui_main_window_t::tab_widget() const { return m_central->tab_widget(); }
ui_fft_spectrum_view_t* ui_main_window_t::spectrum_view() const { return m_central->spectrum_view(); }
ui_iq_waveform_view_t* ui_main_window_t::iq_view() const { return m_central->iq_view(); }

void ui_main_window_t::_build_menus()
{
    vm_main_t* vm = vm_main_t::instance();
    auto* file = new ui_menu_t("&File", this);
    add_entry(file, "Preset", {}, [vm] { vm->preset(); });
    file->addSeparator();
    add_entry(file, "Recall...", QKeySequence("Ctrl+O"), [vm] { vm->recall_app_state(); });
    add_entry(file, "Save As...", QKeySequence("Ctrl+S"), [vm] { vm->save_app_state(); });
    add_entry(file, "Export Waveform Data...", {}, [vm] { vm->export_waveform_data(); });
    file->addSeparator();
    add_entry(file, "Exit", QKeySequence("Alt+F4"), [] { QCoreApplication::exit(0); });

    auto* control = new ui_menu_t("&Control", this);
    add_entry(control, "Update", QKeySequence(Qt::Key_F5), [vm] { vm->update(); });
    control->addSeparator();
    add_entry(control, "Download...", QKeySequence("Ctrl+D"), [this] { show_download(); });
    control->addSeparator();
    add_entry(control, "Add Header...", {}, [this] {
        ui_dialog_add_header_t dialog(this);
        dialog.exec();
    });

    auto* help = new ui_menu_t("&Help", this);
    add_entry(help, "Contents...", {}, [this] { show_help(); });
    help->addSeparator();
    add_entry(help, "Website...", {}, [this] { open_website(); });
    help->addSeparator();
    add_entry(help, "About...", {}, [this] { show_about(); });

    for (QMenu* menu : {static_cast<QMenu*>(file), static_cast<QMenu*>(control), static_cast<QMenu*>(help)})
        menuBar()->addMenu(menu);
}

void ui_main_window_t::_build_tool_bar()
{
    vm_main_t* vm = vm_main_t::instance();
    m_toolBar = addToolBar("Tools");
    m_toolBar->setObjectName("MainWindowToolBar");
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(40, 40));
    auto add = [this](const char* icon, const QString& text, const std::function<void()>& run) {
        QAction* action = m_toolBar->addAction(QIcon(icon), text);
        connect(action, &QAction::triggered, this, run, Qt::DirectConnection);
        return action;
    };
    add(":/image/New.ico", "Preset", [vm] { vm->preset(); });
    add(":/image/Save.ico", "Save", [vm] { vm->save_app_state(); });
    add(":/image/Open.ico", "Recall", [vm] { vm->recall_app_state(); });
    add(":/image/Download.ico", "Download", [this] { show_download(); });
    m_toolUpdate = add(":/image/Wave.ico", "Update", [this] { _update_from_tool_bar(); });
    m_toolUpdate->setToolTip("Update waveform data");
}

void ui_main_window_t::_update_from_tool_bar()
{
    // Taking the focus away makes a spin box being typed in commit its value first.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    vm_main_t::instance()->update();
}

void ui_main_window_t::_build_pulse()
{
    QWidget* button = m_toolBar->widgetForAction(m_toolUpdate);
    m_pulseEffect = new QGraphicsOpacityEffect(button);
    m_pulseEffect->setOpacity(1.0);
    button->setGraphicsEffect(m_pulseEffect);
    m_pulse = new QPropertyAnimation(m_pulseEffect, "opacity", this);
    m_pulse->setLoopCount(-1);
    m_pulse->setDuration(1000);
    m_pulse->setStartValue(0.1);
    m_pulse->setEndValue(1.0);
    QEasingCurve curve;
    curve.setCustomType(pulse_curve);
    m_pulse->setEasingCurve(curve);
    connect(vm_main_t::instance(), &vm_main_t::sig_blink, this, &ui_main_window_t::_on_blink);
}

void ui_main_window_t::_on_blink(bool state)
{
    if (state) {
        if (m_pulse->state() != QAbstractAnimation::Running)
            m_pulse->start();
        return;
    }
    m_pulse->stop();
    m_pulseEffect->setOpacity(1.0);
}

QAction* ui_main_window_t::menu_action(const QString& text) const
{
    for (QAction* menu : menuBar()->actions())
        if (menu->menu())
            for (QAction* action : menu->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

void ui_main_window_t::show_help()
{
    // The guide is compiled into the program: no help viewer or file needs to exist.
    if (!m_help) {
        m_help = new ui_help_window_t(this);
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void ui_main_window_t::open_website()
{
    const QString address = website();
    if (!QDesktopServices::openUrl(QUrl(address)))
        vm_main_t::instance()->host().show_message(vm_host_t::message_t::INFORMATION,
                            QString("No web browser could be started for %1.").arg(address));
}

void ui_main_window_t::show_download()
{
    ui_dialog_download_waveform_data_t dialog(this);
    dialog.exec();
}

void ui_main_window_t::show_about()
{
    ui_dialog_about_t dialog(this);
    dialog.exec();
}
