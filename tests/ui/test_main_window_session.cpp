// No work lost: the unsaved-changes question on Exit, close, Preset and Recall, the title,
// the recent files and the last session's design, as a person meets them in the window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include "ui_main_window.h"
#include "ui_session.h"
#include "ui_test_util.h"
#include "vm_state_file.h"

namespace {

using unsaved_t = vm_host_t::unsaved_t;

// The program's settings in a folder of the test's own, so that no test meets another's
// recent files or session.
struct settings_dir_t {
    QTemporaryDir dir;
    settings_dir_t() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
    ~settings_dir_t() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::homePath() + "/.config"); }
    QString file(const QString& name) const { return dir.filePath(name); }
};

struct window_fixture_t {
    settings_dir_t settings;
    test_host_t host;
    vm_main_t* vm = vm_main_t::instance();
    ui_main_window_t window;
    window_fixture_t()
    {
        vm->set_host(&host);
        vm->preset();
        window.resize(1100, 700);
        window.show();
    }
    ~window_fixture_t() { vm->set_host(nullptr); }
};

}  // namespace

TEST(main_window_session, unsaved_changes_are_asked_about_before_they_are_lost)
{
    window_fixture_t fx;
    EXPECT_EQ(fx.window.windowTitle(), "Tarvex");
    fx.vm->set_symbol_length(600);
    EXPECT_EQ(fx.window.windowTitle(), "Tarvex*");

    // Cancel keeps the window and the design, whatever would have discarded them.
    for (const char* entry : {"Exit", "Preset", "Recall..."}) {
        fx.host.unsaved_answers = {unsaved_t::CANCEL};
        fx.window.menu_action(entry)->trigger();
        EXPECT_TRUE(fx.window.isVisible()) << entry;
        EXPECT_EQ(fx.vm->m_symbolLength.value, 600u) << entry;
    }
    ASSERT_EQ(fx.host.unsaved_asked.size(), 3);
    EXPECT_TRUE(fx.host.unsaved_asked[0].contains("not saved")) << fx.host.unsaved_asked[0].toStdString();
    EXPECT_TRUE(fx.host.captions.isEmpty());  // Recall asked for no file

    // Save, then the save dialog cancelled: nothing is lost either.
    fx.host.unsaved_answers = {unsaved_t::SAVE};
    fx.window.close();
    EXPECT_TRUE(fx.window.isVisible());

    // Save into a file: the title names it, and the window may close.
    fx.host.unsaved_answers = {unsaved_t::SAVE};
    fx.host.save_answers = QStringList{fx.settings.file("kept.ini")};
    fx.window.close();
    EXPECT_FALSE(fx.window.isVisible());
    EXPECT_TRUE(QFile::exists(fx.settings.file("kept.ini")));
    EXPECT_EQ(fx.window.windowTitle(), "kept.ini - Tarvex");
    EXPECT_FALSE(fx.vm->is_modified());

    // Discard lets the preset replace the changes; an unchanged design asks nothing.
    fx.window.show();
    fx.vm->set_symbol_length(700);
    EXPECT_EQ(fx.window.windowTitle(), "kept.ini* - Tarvex");
    fx.host.unsaved_asked.clear();
    fx.host.unsaved_answers = {unsaved_t::DISCARD};
    fx.window.menu_action("Preset")->trigger();
    EXPECT_EQ(fx.vm->m_symbolLength.value, 512u);
    EXPECT_EQ(fx.window.windowTitle(), "Tarvex");
    fx.window.menu_action("Preset")->trigger();
    EXPECT_EQ(fx.host.unsaved_asked.size(), 1);
}

TEST(main_window_session, recent_files_hold_the_last_ten_saved_or_recalled)
{
    window_fixture_t fx;
    for (int i = 0; i < 12; ++i) {
        fx.vm->set_symbol_length(200 + i);
        ASSERT_TRUE(fx.vm->save_app_state_to(fx.settings.file(QString("d%1.ini").arg(i))));
    }
    const QStringList recent = fx.window.session()->recent_files();
    ASSERT_EQ(recent.size(), ui_session_t::MOST_RECENT);
    EXPECT_TRUE(recent.front().endsWith("/d11.ini"));
    EXPECT_TRUE(recent.back().endsWith("/d2.ini"));

    // One entry recalled from the menu; a file gone since is said and taken off the list.
    QMenu* menu = nullptr;
    for (QAction* a : fx.window.menu_action("Preset")->parentWidget()->actions())
        if (a->menu() && a->text() == "Recent Files")
            menu = a->menu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 10);
    EXPECT_EQ(menu->actions()[3]->text(), "&4 d8.ini");
    menu->actions()[3]->trigger();
    EXPECT_EQ(fx.vm->m_symbolLength.value, 208u);
    EXPECT_EQ(fx.window.windowTitle(), "d8.ini - Tarvex");
    QFile::remove(fx.settings.file("d5.ini"));
    fx.window.recall_recent(fx.settings.file("d5.ini"));
    EXPECT_TRUE(fx.host.messages.last().contains("is no longer there")) << fx.host.messages.last().toStdString();
    EXPECT_FALSE(fx.window.session()->recent_files().join(' ').contains("d5.ini"));
    EXPECT_EQ(fx.vm->m_symbolLength.value, 208u);
}

TEST(main_window_session, the_last_session_comes_back_on_request)
{
    window_fixture_t fx;
    fx.vm->set_symbol_length(777);
    fx.vm->set_filter_alpha(0.3);
    fx.window.session()->end(fx.vm->is_modified());  // as a close would, with unsaved changes

    // The next start offers it; the preset stays on screen until it is taken.
    ui_session_t next;
    EXPECT_TRUE(next.offer_restore());
    fx.window.menu_action("Preset")->trigger();
    ui_main_window_t again;
    fx.vm->set_host(&fx.host);  // the new window took the questions over: no box may block
    again.offer_last_session();
    EXPECT_EQ(fx.vm->m_symbolLength.value, 512u);
    auto* restore = again.findChild<QPushButton*>("RestoreSessionButton");
    ASSERT_NE(restore, nullptr);
    restore->click();
    EXPECT_EQ(fx.vm->m_symbolLength.value, 777u);
    EXPECT_DOUBLE_EQ(fx.vm->m_filterAlpha.value, 0.3);
    EXPECT_TRUE(fx.vm->is_modified());  // saved nowhere yet
    EXPECT_EQ(again.windowTitle(), "Tarvex*");
    EXPECT_FALSE(again.statusBar()->isVisible());  // offered once

    // A session file that is corrupt is refused with a word, and the design stays.
    fx.window.menu_action("Preset")->trigger();
    QFile bad(ui_session_t::session_file());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[DataSource]\nm_symbolLength=lots\n");
    bad.close();
    fx.host.messages.clear();
    fx.window.menu_action("Restore Last Session")->trigger();
    EXPECT_EQ(fx.vm->m_symbolLength.value, 512u);
    ASSERT_EQ(fx.host.messages.size(), 1);
    EXPECT_TRUE(fx.host.messages[0].contains("not a valid Tarvex state file")) << fx.host.messages[0].toStdString();

    // A clean end without changes offers nothing next time.
    fx.window.session()->end(false);
    EXPECT_FALSE(ui_session_t().offer_restore());
}
