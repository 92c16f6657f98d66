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
#include <QClipboard>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "ui_central_widget.h"
#include "ui_data_source_box.h"
#include "ui_double_spin_box.h"
#include "ui_main_host.h"
#include "ui_main_window.h"
#include "vm_file_util.h"
#include "ui_spin_box.h"
#include "ui_typed_number.h"
#include "vm_undo.h"
#include "ui_session.h"
#include "ui_test_util.h"
#include "../view_model/vm_test_util.h"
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

    // One from a newer version: what this one knows is taken, the rest named and left out;
    // a file this version wrote has nothing left out.
    fx.vm->save_app_state_to(ui_session_t::session_file());
    QStringList unknown;
    EXPECT_TRUE(vm_state_file_t::load(*fx.vm, ui_session_t::session_file(), nullptr, nullptr, nullptr, &unknown));
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(",").toStdString();
    ASSERT_TRUE(bad.open(QIODevice::Append));
    bad.write("[Burst]\nm_burstGuard=128\n");
    bad.close();
    fx.host.messages.clear();
    fx.window.menu_action("Restore Last Session")->trigger();
    ASSERT_EQ(fx.host.messages.size(), 1);
    EXPECT_TRUE(fx.host.messages[0].contains("does not know (from a newer version?), left out:\nBurst/m_burstGuard."))
        << fx.host.messages[0].toStdString();

    // A clean end without changes offers nothing next time.
    fx.window.session()->end(false);
    EXPECT_FALSE(ui_session_t().offer_restore());
}

TEST(main_window_session, undo_and_redo_every_design_change_by_name)
{
    window_fixture_t fx;
    vm_undo_t* undo = fx.window.undo();
    undo->reset();  // as at start: the preset on screen is where undo begins
    ui_data_source_box_t* source = fx.window.central()->data_source_box();
    EXPECT_FALSE(fx.window.undo_action()->isEnabled());
    EXPECT_EQ(fx.window.undo_action()->shortcut(), QKeySequence::Undo);
    EXPECT_EQ(fx.window.redo_action()->shortcut().toString(), "Ctrl+Shift+Z");

    // Edits in the panels, each a step named after its field and value.
    type_into(source->symbol_rate_box(), "2000000");
    QCoreApplication::processEvents();
    EXPECT_EQ(fx.window.undo_action()->text(), "Undo Symbol Rate 2 M");
    type_into(source->symbol_length_box(), "1000");
    QCoreApplication::processEvents();
    EXPECT_EQ(fx.window.undo_action()->text(), "Undo Symbol Length 1 k");

    // A Recall is one step, however many settings it changes; a refused one is none.
    fx.vm->set_filter_alpha(0.25);
    fx.vm->save_app_state_to(fx.settings.file("r.ini"));
    QCoreApplication::processEvents();
    fx.window.menu_action("Preset")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(fx.window.undo_action()->text(), "Undo Preset");
    fx.host.open_answers = QStringList{fx.settings.file("r.ini")};
    fx.window.menu_action("Recall...")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(fx.window.undo_action()->text(), "Undo Recall");
    QFile bad(fx.settings.file("bad.ini"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[DataSource]\nm_symbolLength=lots\n");
    bad.close();
    fx.host.open_answers = QStringList{fx.settings.file("bad.ini")};
    const size_t steps = undo->steps();
    fx.window.menu_action("Recall...")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(undo->steps(), steps);

    // Back through every step to the preset, and forward again to the recalled design.
    fx.window.undo_action()->trigger();  // the Recall
    EXPECT_EQ(fx.vm->m_symbolLength.value, 512u);
    EXPECT_EQ(fx.window.redo_action()->text(), "Redo Recall");
    fx.window.undo_action()->trigger();  // the Preset
    EXPECT_DOUBLE_EQ(fx.vm->m_filterAlpha.value, 0.25);
    EXPECT_EQ(fx.vm->m_symbolLength.value, 1000u);
    fx.window.undo_action()->trigger();  // the alpha
    fx.window.undo_action()->trigger();  // the length
    EXPECT_EQ(fx.vm->m_symbolLength.value, 512u);
    EXPECT_EQ(source->symbol_length_box()->value(), 512);  // the panel follows
    fx.window.undo_action()->trigger();  // the rate
    EXPECT_EQ(fx.vm->m_symbolRate.value, 1000000u);
    EXPECT_FALSE(fx.window.undo_action()->isEnabled());
    for (int i = 0; i < 5; ++i)
        fx.window.redo_action()->trigger();
    EXPECT_EQ(fx.vm->m_symbolRate.value, 2000000u);
    EXPECT_EQ(fx.vm->m_symbolLength.value, 1000u);
    EXPECT_DOUBLE_EQ(fx.vm->m_filterAlpha.value, 0.25);
    EXPECT_FALSE(fx.window.redo_action()->isEnabled());

    // A new change after an undo drops what could be redone; at least 100 steps are kept.
    fx.window.undo_action()->trigger();
    fx.vm->set_symbol_length(300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fx.window.redo_action()->isEnabled());
    for (uint32_t i = 0; i < 150; ++i) {
        fx.vm->set_symbol_length(400 + i);
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < 100; ++i)
        fx.window.undo_action()->trigger();
    EXPECT_EQ(fx.vm->m_symbolLength.value, 449u);
}

TEST(main_window_session, numbers_as_an_engineer_types_them_and_a_word_when_changed)
{
    window_fixture_t fx;
    ui_data_source_box_t* source = fx.window.central()->data_source_box();
    ui_double_spin_box_t* rate = source->symbol_rate_box();
    // Engineering forms, typed key by key as a person does.
    const struct {
        const char* typed;
        uint64_t rate;
        const char* says;  // in the status bar; empty: nothing to say
    } rows[] = {
        {"1.5e6", 1500000, ""},
        {"250k", 250000, ""},
        {"2.5M", 2500000, ""},
        {"1e12", 4000000000, "Symbol Rate: 1e12 taken as 4000000000 (range 250 to 4000000000)"},
        {"1.5MM", 1500000, ""},  // the second M cannot be typed
        {"e6", 1500000, "Symbol Rate: 'e6' is not a number; the value stays 1500000"},
        {"--3", 250, "Symbol Rate: -3 taken as 250 (range 250 to 4000000000)"},  // one minus only
        {"", 250, ""},  // an emptied field goes back to its value
    };
    for (const auto& r : rows) {
        fx.window.statusBar()->clearMessage();
        type_into(rate, r.typed);
        EXPECT_EQ(fx.vm->m_symbolRate.value, r.rate) << r.typed;
        if (*r.says != '\0') {
            EXPECT_TRUE(fx.window.statusBar()->currentMessage().contains(r.says))
                << r.typed << ": " << fx.window.statusBar()->currentMessage().toStdString();
        }
    }
    // Integer fields take them too.
    type_into(source->symbol_length_box(), "2k");
    EXPECT_EQ(fx.vm->m_symbolLength.value, 2000u);
    double v = 0;
    EXPECT_TRUE(ui_typed_number_t::parse("10 m", v));
    EXPECT_DOUBLE_EQ(v, 0.01);
    EXPECT_TRUE(ui_typed_number_t::parse("-.5u", v));
    EXPECT_DOUBLE_EQ(v, -5e-7);
    for (const char* junk : {"1.5MM", "--3", "e6", "", "1e", "k", "1.2.3", "nan", "inf"})
        EXPECT_FALSE(ui_typed_number_t::parse(junk, v)) << junk;
}

TEST(main_window_session, file_dialogs_start_where_the_last_one_ended_and_propose_names)
{
    window_fixture_t fx;
    fx.host.save_answers = QStringList{fx.settings.file("sub/a.ini")};
    QDir().mkpath(fx.settings.file("sub"));
    fx.window.menu_action("Save As...")->trigger();
    fx.host.save_answers.clear();
    fx.window.menu_action("Export Waveform Data...")->trigger();  // cancelled
    fx.vm->set_apsk_qam_modulation(19);
    fx.host.save_answers.clear();
    fx.window.menu_action("Save As...")->trigger();
    ASSERT_EQ(fx.host.start_dirs.size(), 3);
    EXPECT_TRUE(fx.host.start_dirs[0].endsWith("/16QAM.ini")) << fx.host.start_dirs[0].toStdString();
    EXPECT_EQ(fx.host.start_dirs[1], fx.settings.file("sub/16QAM.ARB"));  // the folder used last
    EXPECT_EQ(fx.host.start_dirs[2], fx.settings.file("sub/a.ini"));      // the file saved to
    EXPECT_EQ(vm_file_util_t::file_name_for("PI/4-DQPSK"), "PI_4-DQPSK");
    // A name typed without an ending gets the chosen filter's; one with an ending keeps it.
    EXPECT_EQ(ui_main_host_t::with_filter_suffix("/t/w", "Waveform Files (*.bin)"), "/t/w.bin");
    EXPECT_EQ(ui_main_host_t::with_filter_suffix("/t/w.ARB", "Waveform Files (*.bin)"), "/t/w.ARB");
    EXPECT_EQ(ui_main_host_t::with_filter_suffix("/t/w", "All Files (*)"), "/t/w");
    EXPECT_EQ(ui_main_host_t::with_filter_suffix("", "Waveform Files (*.bin)"), "");
}

TEST(main_window_session, results_go_out_as_pictures_text_and_tables)
{
    window_fixture_t fx;
    compute(*fx.vm);
    QCoreApplication::processEvents();
    // The chart on the shown tab, as PNG and as SVG, each a picture that readers open.
    ASSERT_TRUE(fx.window.save_chart_image(fx.settings.file("s.png")));
    const QImage png(fx.settings.file("s.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_GT(png.width(), 400);
    EXPECT_GT(png.height(), 150);
    ASSERT_TRUE(fx.window.save_chart_image(fx.settings.file("s.svg")));
    QSvgRenderer svg(fx.settings.file("s.svg"));
    EXPECT_TRUE(svg.isValid());
    // The figures strip as text.
    fx.window.menu_action("Copy Figures")->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("RMS ")) << QApplication::clipboard()->text().toStdString();
    // The spectrum as the command line writes it: one row per line, from -fs/2.
    fx.host.save_answers = QStringList{fx.settings.file("s.csv")};
    fx.window.menu_action("Export Spectrum CSV...")->trigger();
    const QList<QByteArray> lines = [&] {
        QFile f(fx.settings.file("s.csv"));
        f.open(QIODevice::ReadOnly);
        return f.readAll().split('\n');
    }();
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines[0], "frequency_hz,level_db");
    EXPECT_EQ(lines.size() - 2, static_cast<int>(fx.vm->m_spectrumData.size()));  // header and the last newline
    EXPECT_EQ(lines[1].split(',')[0].toDouble(), -fx.vm->get_sample_rate() / 2);
}
