#pragma once
// The program's only top-level window: the three parameter panels over the two result
// views, every command in the File, Control and Help menus and on the tool bar, and the
// Update button that pulses while the shown waveform no longer matches the settings.

#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "ui_main_host.h"

class QAction;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QToolBar;
class QMenu;
class ui_central_widget_t;
class ui_session_t;
class vm_undo_t;
class ui_fft_spectrum_view_t;
class ui_iq_waveform_view_t;
class ui_tab_widget_t;

class ui_main_window_t : public QMainWindow {
    Q_OBJECT
public:
    explicit ui_main_window_t(QWidget* parent = nullptr);
    ~ui_main_window_t() override;

    // The first top-level ui_main_window_t: the parent of every dialog. Null without one.
    static ui_main_window_t* find();
    // The product web page: the setting "help/website" of the program's settings.
    static QString website();

    ui_central_widget_t* central() const { return m_central; }
    ui_tab_widget_t* tab_widget() const;
    ui_fft_spectrum_view_t* spectrum_view() const;
    ui_iq_waveform_view_t* iq_view() const;
    QToolBar* tool_bar() const { return m_toolBar; }
    QAction* tool_update_action() const { return m_toolUpdate; }
    // A menu entry by its text ("Recall...", "Update", ...); null when there is none.
    QAction* menu_action(const QString& text) const;
    QPropertyAnimation* pulse() const { return m_pulse; }
    QGraphicsOpacityEffect* pulse_effect() const { return m_pulseEffect; }

    void show_help();
    void open_website();
    void show_about();
    void show_download();
    // The chart on the shown tab as a picture: PNG, or SVG by the name's ending.
    bool save_chart_image(const QString& path);
    void copy_figures();
    ui_session_t* session() const { return m_session; }
    vm_undo_t* undo() const { return m_undo; }
    QAction* undo_action() const { return m_undoAction; }
    QAction* redo_action() const { return m_redoAction; }
    // Where the last session ended with unsaved changes or not cleanly: a note in the status
    // bar with a button that restores its design (the preset stays on screen until then).
    void offer_last_session();
    void restore_last_session();
    // A recent file recalled, after the unsaved changes are saved or let go.
    void recall_recent(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _update_title();
    void _update_undo_actions();
    // Runs a command that replaces the design, after the unsaved changes are saved or let
    // go, as one undo step under its name.
    void _replace_design(const QString& asked, const QString& step, const std::function<void()>& run);
    void _fill_recent_menu();
    void _build_menus();
    void _build_tool_bar();
    void _build_pulse();
    void _on_blink(bool state);
    void _update_from_tool_bar();

    ui_main_host_t m_host;
    ui_central_widget_t* m_central;
    QToolBar* m_toolBar = nullptr;
    QAction* m_toolUpdate = nullptr;
    QPropertyAnimation* m_pulse = nullptr;
    QGraphicsOpacityEffect* m_pulseEffect = nullptr;
    QPointer<QWidget> m_help;  // null again once the help window closes
    ui_session_t* m_session = nullptr;
    vm_undo_t* m_undo = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QMenu* m_recentMenu = nullptr;
};
