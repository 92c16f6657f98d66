/*
 * Assembles the main window from menus, tool bar, central widget, session and undo helpers, and
 * turns user actions into calls on the view model singleton. Actions that replace the whole design
 * go through _replace_design, which asks about unsaved changes and starts a named undo step.
 * Signals from the view model drive the title, the status messages and the pulsing Update button.
 * The constructor registers the window as host and as reporter for typed numbers, and the
 * destructor withdraws both.
 */
#include "ui_main_window.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QPainter>
#include <QStackedLayout>
#include <QSvgGenerator>
#include <QFormLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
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
#include "ui_dialog_export_profile.h"
#include "ui_dialog_about.h"
#include "ui_dialog_add_header.h"
#include "ui_dialog_download_waveform_data.h"
#include "ui_help_window.h"
#include "ui_menu.h"
#include "ui_signal_figures_view.h"
#include "ui_tab_widget.h"
#include "vm_file_util.h"
#include "ui_session.h"
#include "ui_typed_number.h"
#include "vm_main.h"
#include "vm_undo.h"

namespace {

const char* const DEFAULT_WEBSITE = "https://tarvex.example.org/";

// One rise from 0.1 to 1 and back within each cycle.
qreal pulse_curve(qreal t)
{
    // The animation maps this result onto its start and end values: t = 0.5 gives 1 and full
    // opacity, t = 0.25 gives about 0.71 and an opacity of about 0.74.
    return std::sin(3.1415 * t);
}

// The menu owns the action and is also the context of the connection, so the callback goes away
// with the menu. An empty key sequence leaves the entry without a shortcut.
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
    // Must exist before _build_menus, which fills the recent files list from it.
    m_session = new ui_session_t(this);
    m_undo = new vm_undo_t(vm_main_t::instance(), this);
    // The order matters: _build_pulse looks up the tool bar's Update button, and
    // _update_undo_actions at the end uses the actions created with the menus.
    _build_menus();
    _build_tool_bar();
    _build_pulse();
    vm_main_t* vm = vm_main_t::instance();
    connect(vm, &vm_main_t::sig_document_changed, this, &ui_main_window_t::_update_title);
    connect(vm, &vm_main_t::sig_file_used, m_session, &ui_session_t::add_recent);
    connect(m_undo, &vm_undo_t::sig_changed, this, &ui_main_window_t::_update_undo_actions);
    // A typed value that was clamped or not taken is said in the status bar, with the field.
    ui_typed_number_t::set_reporter([this](QAbstractSpinBox* box, const QString& text) {
        // The field's own caption where a form holds it ("Symbol Rate:").
        QString field = box->accessibleName();
        // The box may have no parent, or a parent laid out without a form, and the form may have
        // no label for it; in each case the message appears without a field name. With the caption
        // "Symbol Rate:" it starts with "Symbol Rate: ".
        auto* form = box->parentWidget() ? qobject_cast<QFormLayout*>(box->parentWidget()->layout()) : nullptr;
        if (field.isEmpty() && form != nullptr)
            if (auto* caption = qobject_cast<QLabel*>(form->labelForField(box)))
                field = caption->text().remove(':').trimmed();
        // The bar may be hidden, for instance after the restore button was used, so it is shown
        // before the message is set.
        statusBar()->show();
        statusBar()->showMessage(field.isEmpty() ? text : field + ": " + text, 8000);
    });
    // A value a rule changed (the oversampling under the sample-rate limit) is said too.
    connect(vm, &vm_main_t::sig_adjusted, this, [this](const QString& text) {
        statusBar()->show();
        statusBar()->showMessage(text, 8000);
    });
    _update_title();
    _update_undo_actions();
}

// The undo helper supplies the texts, so the entries change with the step they would act on.
void ui_main_window_t::_update_undo_actions()
{
    m_undoAction->setText(m_undo->undo_text());
    m_undoAction->setEnabled(m_undo->can_undo());
    m_redoAction->setText(m_undo->redo_text());
    m_redoAction->setEnabled(m_undo->can_redo());
}

// The question comes first, so a refusal leaves both the design and the undo history untouched.
// asked completes the wording of the question, while step names the undo entry. The name must be
// set before run makes its changes.
void ui_main_window_t::_replace_design(const QString& asked, const QString& step, const std::function<void()>& run)
{
    if (!vm_main_t::instance()->confirm_discard(asked))
        return;
    m_undo->settle();  // what came before is a step of its own
    m_undo->name_next(step);
    run();
}

// An unsaved preset reads "Tarvex*", and a changed file "demo.cfg* - Tarvex". Only the file name
// is shown, not its folder.
void ui_main_window_t::_update_title()
{
    const vm_main_t* vm = vm_main_t::instance();
    const QString file = vm->current_file();
    // "Tarvex" for the preset; the file's name when there is one; "*" while changes are unsaved.
    const QString mark = vm->is_modified() ? "*" : "";
    setWindowTitle(file.isEmpty() ? "Tarvex" + mark : QFileInfo(file).fileName() + mark + " - Tarvex");
}

// Ignoring the event keeps the window open after a refusal. The design may still count as modified
// once the user chose to discard, and the session is told so before the window closes.
void ui_main_window_t::closeEvent(QCloseEvent* event)
{
    vm_main_t* vm = vm_main_t::instance();
    if (!vm->confirm_discard("closing")) {
        event->ignore();
        return;
    }
    m_session->end(vm->is_modified());
    event->accept();
}

// Does nothing unless the session helper reports something to restore; otherwise a note and a
// button are put into the status bar.
void ui_main_window_t::offer_last_session()
{
    if (!m_session->offer_restore())
        return;
    auto* note = new QLabel("The last session ended with unsaved changes or did not end cleanly.", statusBar());
    auto* restore = new QPushButton("Restore Last Session", statusBar());
    restore->setObjectName("RestoreSessionButton");
    statusBar()->addWidget(note);
    statusBar()->addWidget(restore);
    // deleteLater is needed because the button is still emitting clicked here; deleting it
    // directly would destroy the sender in the middle of its own signal.
    connect(restore, &QPushButton::clicked, this, [this, note, restore] {
        note->deleteLater();
        restore->deleteLater();
        statusBar()->hide();
        restore_last_session();
    });
    statusBar()->show();
}

void ui_main_window_t::restore_last_session()
{
    vm_main_t* vm = vm_main_t::instance();
    const QString path = ui_session_t::session_file();
    // Checked before _replace_design, so the user is not asked about unsaved changes for a file
    // that is not there.
    if (!QFileInfo(path).isFile()) {
        vm->host().show_message(vm_host_t::message_t::INFORMATION, "There is no last session to restore.");
        return;
    }
    // A corrupt or foreign file says why and leaves the design as it is.
    _replace_design("restoring the last session", "Restore Last Session", [vm, path] {
        // Marked only after a successful recall; a failed one must not make the untouched design
        // look changed.
        if (vm->recall_app_state_from(path))
            vm->mark_modified();  // the restored design is saved nowhere yet
    });
}

// A file that has disappeared is taken off the list and reported, without a question about unsaved
// changes. An existing one is recalled as an undo step carrying its file name.
void ui_main_window_t::recall_recent(const QString& path)
{
    vm_main_t* vm = vm_main_t::instance();
    if (!QFileInfo(path).isFile()) {
        m_session->remove_recent(path);
        vm->host().show_message(vm_host_t::message_t::WARNING,
                                QString("The file %1 is no longer there.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QString name = QFileInfo(path).fileName();
    _replace_design("recalling " + name, "Recall " + name, [vm, path] { vm->recall_app_state_from(path); });
}

// Runs once while the menus are built and again each time the submenu is about to show, so files
// used in between appear.
void ui_main_window_t::_fill_recent_menu()
{
    m_recentMenu->clear();
    const QStringList files = m_session->recent_files();
    for (int i = 0; i < files.size(); ++i) {
        // The number doubles as the keyboard mnemonic: entries 1 to 9 use their own digit, and the
        // tenth uses 0, from 10 % 10. The full path goes into the tool tip and the data, as the
        // text holds only the file name.
        QAction* a = m_recentMenu->addAction(QString("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(files[i]).fileName()));
        a->setToolTip(files[i]);
        a->setData(files[i]);
        // Copied for the lambda, because the list is local and gone by the time the entry is
        // chosen.
        const QString path = files[i];
        connect(a, &QAction::triggered, this, [this, path] { recall_recent(path); });
    }
    m_recentMenu->setEnabled(!files.isEmpty());
    if (files.isEmpty())
        m_recentMenu->addAction("(none)")->setEnabled(false);
}

// The reporter captures this window and the host is one of its members, so either would dangle if
// it stayed registered. The child widgets are destroyed only after this body, in the base class
// destructor, and by then both are withdrawn.
ui_main_window_t::~ui_main_window_t()
{
    ui_typed_number_t::set_reporter(nullptr);
    vm_main_t::instance()->set_host(nullptr);  // back to the console host
}

// Searches the live top-level widgets on each call, so nothing stale can be returned; the result
// is null when there is no main window.
ui_main_window_t* ui_main_window_t::find()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ui_main_window_t*>(w))
            return window;
    return nullptr;
}

// A stored setting takes precedence over the built-in address.
QString ui_main_window_t::website()
{
    return QSettings("Tarvex", "Tarvex").value("help/website", DEFAULT_WEBSITE).toString();
}

// These three accessors need m_central, which is still null while the central widget itself is
// being constructed, so panels must not call them from their constructors.
ui_tab_widget_t* ui_main_window_t::tab_widget() const { return m_central->tab_widget(); }
ui_fft_spectrum_view_t* ui_main_window_t::spectrum_view() const { return m_central->spectrum_view(); }
ui_iq_waveform_view_t* ui_main_window_t::iq_view() const { return m_central->iq_view(); }

void ui_main_window_t::_build_menus()
{
    vm_main_t* vm = vm_main_t::instance();
    auto* file = new ui_menu_t("&File", this);
    add_entry(file, "Preset", {}, [this, vm] { _replace_design("going back to the preset", "Preset", [vm] { vm->preset(); }); });
    file->addSeparator();
    add_entry(file, "Recall...", QKeySequence("Ctrl+O"),
              [this, vm] { _replace_design("recalling another file", "Recall", [vm] { vm->recall_app_state(); }); });
    m_recentMenu = file->addMenu("Recent Files");
    // Fills the submenu when it is opened; the direct call below gives it its first content.
    connect(m_recentMenu, &QMenu::aboutToShow, this, &ui_main_window_t::_fill_recent_menu);
    _fill_recent_menu();
    add_entry(file, "Restore Last Session", {}, [this] { restore_last_session(); });
    QAction* save_as = add_entry(file, "Save As...", QKeySequence("Ctrl+S"), [vm] { vm->save_app_state(); });
    // setShortcuts replaces the whole list, so Ctrl+S has to be named again beside the second
    // combination.
    save_as->setShortcuts({QKeySequence("Ctrl+S"), QKeySequence("Ctrl+Shift+S")});
    add_entry(file, "Export Waveform Data...", QKeySequence("Ctrl+E"), [vm] { vm->export_waveform_data(); });
    add_entry(file, "Export With Profile...", QKeySequence("Ctrl+Shift+E"), [this] {
        ui_dialog_export_profile_t dialog(this);
        dialog.exec();
    });
    add_entry(file, "Export Spectrum CSV...", {}, [vm] { vm->export_spectrum_csv(); });
    add_entry(file, "Save Chart Image...", {}, [this, vm] {
        // An empty path means the user cancelled the dialog, and nothing is written.
        const QString path = vm_file_util_t::get_save_file_name(vm->host(), "Save Chart Image", QString(),
                                                                "PNG Images (*.png);;SVG Images (*.svg)", "chart.png");
        if (!path.isEmpty())
            save_chart_image(path);
    });
    file->addSeparator();
    // Closing asks about unsaved changes; the program ends with code 0 once the window is closed.
    QAction* exit = add_entry(file, "Exit", QKeySequence("Alt+F4"), [this] { close(); });
    exit->setShortcuts({QKeySequence("Alt+F4"), QKeySequence("Ctrl+Q")});

    auto* edit = new ui_menu_t("&Edit", this);
    // These texts are only the first ones: _update_undo_actions overwrites them at the end of the
    // constructor and on every change of the undo history.
    m_undoAction = add_entry(edit, "Undo", QKeySequence::Undo, [this] { m_undo->undo(); });
    m_redoAction = add_entry(edit, "Redo", QKeySequence("Ctrl+Shift+Z"), [this] { m_undo->redo(); });
    edit->addSeparator();
    add_entry(edit, "Copy Figures", {}, [this] { copy_figures(); });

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

    // The order of this list is the order on the menu bar.
    for (QMenu* menu : {static_cast<QMenu*>(file), static_cast<QMenu*>(edit), static_cast<QMenu*>(control),
                        static_cast<QMenu*>(help)})
        menuBar()->addMenu(menu);
}

void ui_main_window_t::_build_tool_bar()
{
    vm_main_t* vm = vm_main_t::instance();
    m_toolBar = addToolBar("Tools");
    // QMainWindow identifies tool bars by object name when it saves and restores its layout, so a
    // changed name would no longer match a stored state.
    m_toolBar->setObjectName("MainWindowToolBar");
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(40, 40));
    // Returns the action so that the Update one can be kept; _build_pulse needs it to find its
    // button.
    auto add = [this](const char* icon, const QString& text, const std::function<void()>& run) {
        QAction* action = m_toolBar->addAction(QIcon(icon), text);
        connect(action, &QAction::triggered, this, run, Qt::DirectConnection);
        return action;
    };
    add(":/image/New.ico", "Preset",
        [this, vm] { _replace_design("going back to the preset", "Preset", [vm] { vm->preset(); }); });
    add(":/image/Save.ico", "Save", [vm] { vm->save_app_state(); });
    add(":/image/Open.ico", "Recall",
        [this, vm] { _replace_design("recalling another file", "Recall", [vm] { vm->recall_app_state(); }); });
    add(":/image/Download.ico", "Download", [this] { show_download(); });
    m_toolUpdate = add(":/image/Wave.ico", "Update", [this] { _update_from_tool_bar(); });
    m_toolUpdate->setToolTip("Update waveform data");
}

// Clicking a tool button does not normally take the focus, so a number still being typed would not
// be committed. The focus is cleared before the update, so that the waveform is computed from the
// new value.
void ui_main_window_t::_update_from_tool_bar()
{
    // Taking the focus away makes a spin box being typed in commit its value first.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    vm_main_t::instance()->update();
}

// The opacity effect sits on the button that the tool bar made for the Update action, so the
// action must already be there. One cycle lasts 1000 ms and repeats until _on_blink stops it.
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

// A repeated start signal leaves a running animation alone, which avoids a jump back to the
// beginning of the cycle. Stopping freezes the opacity wherever it was, perhaps at 0.4, so it is
// set back to 1 by hand.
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

// Compares the exact current text, so Undo and Redo are found only under the wording they have at
// that moment. The search goes one level deep: it finds the "Recent Files" entry but not the files
// inside it.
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
        // The window deletes itself when closed; the null test above relies on m_help being
        // cleared when that happens. An open window is reused and brought to the front.
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

// The message repeats the address, so the user can still open it by hand.
void ui_main_window_t::open_website()
{
    const QString address = website();
    if (!QDesktopServices::openUrl(QUrl(address)))
        vm_main_t::instance()->host().show_message(vm_host_t::message_t::INFORMATION,
                            QString("No web browser could be started for %1.").arg(address));
}

// Saves the chart of the current tab. The ending "svg" in any case selects vector output, and
// every other ending gets PNG data. Both formats are produced in memory first, so a failed PNG
// encoding returns false before any file is written.
bool ui_main_window_t::save_chart_image(const QString& path)
{
    QWidget* chart = tab_widget()->page_layout()->currentWidget();
    vm_host_t& host = vm_main_t::instance()->host();
    if (chart == nullptr)
        return false;
    if (QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
        QBuffer bytes;
        QSvgGenerator svg;
        svg.setOutputDevice(&bytes);
        svg.setSize(chart->size());
        svg.setViewBox(chart->rect());
        svg.setTitle("Tarvex chart");
        QPainter painter(&svg);
        chart->render(&painter);
        // Ending the painter completes the SVG document, so the buffer may be read only after
        // this.
        painter.end();
        return vm_file_util_t::write_file(host, path, bytes.data());
    }
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (!chart->grab().save(&bytes, "PNG"))
        return false;
    return vm_file_util_t::write_file(host, path, bytes.data());
}

void ui_main_window_t::copy_figures()
{
    QApplication::clipboard()->setText(m_central->figures_view()->text());
}

// Serves both the menu entry and the tool bar button. exec blocks until the dialog is closed,
// which is why it can live on the stack.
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
