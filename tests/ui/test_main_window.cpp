/*
 * Drives the whole main window as a user would, through its menu, tool bar and spin boxes, and
 * checks the model, the written files and the figures strip. The model is a single shared
 * instance, so the fixture presets it before each test and puts a test host in place of the
 * dialogs. Paths queued in that host answer the file commands in order, an empty queue acts as
 * Cancel, and captions, filters and messages are recorded for checking. Figures and views are read
 * after compute_now(), which brings the results up to date.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenuBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "ui_central_widget.h"
#include "ui_data_source_box.h"
#include "ui_dialog_about.h"
#include "ui_filter_box.h"
#include "ui_help_window.h"
#include "ui_fft_spectrum_view.h"
#include "ui_main_window.h"
#include "ui_modulation_box.h"
#include "ui_signal_figures_view.h"
#include "ui_spin_box.h"
#include "ui_test_util.h"
#include "vm_state_file.h"

namespace {

// The window with its own host replaced by a test host, so no dialog blocks the test.
struct window_fixture_t {
    ui_main_window_t window;
    test_host_t host;
    vm_main_t* vm = vm_main_t::instance();
    window_fixture_t()
    {
        // This has to follow the window's construction, because the window brings its own host and
        // the test host must replace it.
        vm->set_host(&host);
        // Another test may have left the shared model in any state.
        vm->preset();
        window.resize(1100, 700);
        window.show();
        // Qt delivers window shortcuts such as F5 only to the active window, and keyboard focus
        // needs one too.
        QApplication::setActiveWindow(&window);
    }
};

}  // namespace

TEST(main_window, layout_menus_and_tool_bar)
{
    window_fixture_t fx;
    QSplitter* splitter = fx.window.central()->splitter();
    ASSERT_EQ(splitter->count(), 3);
    EXPECT_NE(dynamic_cast<ui_data_source_box_t*>(splitter->widget(0)), nullptr);
    EXPECT_NE(qobject_cast<ui_modulation_box_t*>(splitter->widget(1)), nullptr);
    EXPECT_EQ(splitter->widget(0)->maximumWidth(), 288);
    EXPECT_EQ(splitter->widget(2)->maximumWidth(), 288);
    // The side panels can be narrowed but not dragged shut, so their settings cannot vanish by
    // accident.
    EXPECT_FALSE(splitter->isCollapsible(0));
    EXPECT_FALSE(splitter->isCollapsible(2));
    EXPECT_EQ(splitter->handleWidth(), 1);

    struct entry { const char* text; const char* keys; bool enabled; };
    const entry entries[] = {
        {"Preset", "", true},           {"Recall...", "Ctrl+O", true},  {"Save As...", "Ctrl+S", true},
        {"Export Waveform Data...", "Ctrl+E", true}, {"Exit", "Alt+F4", true}, {"Update", "F5", true},
        {"Download...", "Ctrl+D", true}, {"Add Header...", "", true}, {"Contents...", "", true},
        {"Website...", "", true},       {"About...", "", true},
    };
    for (const entry& e : entries) {
        QAction* action = fx.window.menu_action(e.text);
        // Stops at a missing entry, naming it, before the pointer is used.
        ASSERT_NE(action, nullptr) << e.text;
        EXPECT_EQ(action->shortcut().toString(), e.keys) << e.text;
        EXPECT_EQ(action->isEnabled(), e.enabled) << e.text;
    }
    // Second keys where the desktop's habits differ.
    EXPECT_EQ(fx.window.menu_action("Save As...")->shortcuts().value(1).toString(), "Ctrl+Shift+S");
    EXPECT_EQ(fx.window.menu_action("Exit")->shortcuts().value(1).toString(), "Ctrl+Q");
    QStringList menus;
    for (QAction* menu : fx.window.menuBar()->actions())
        menus << menu->text();
    // The ampersands mark the Alt keys and are part of the text being compared.
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Control", "&Help"}));

    QToolBar* bar = fx.window.tool_bar();
    EXPECT_EQ(bar->objectName(), "MainWindowToolBar");
    EXPECT_FALSE(bar->isFloatable());
    EXPECT_EQ(bar->iconSize(), QSize(40, 40));
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QStringList tools;
    for (QAction* a : bar->actions())
        tools << a->text();
    EXPECT_EQ(tools, (QStringList{"Preset", "Save", "Recall", "Download", "Update"}));
    EXPECT_EQ(fx.window.tool_update_action()->toolTip(), "Update waveform data");
    for (QAction* a : bar->actions())
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
}

TEST(main_window, update_button_pulses_while_the_design_is_out_of_date)
{
    window_fixture_t fx;
    QTemporaryDir dir;
    // Written while the model is at its preset; the Recall case below loads this file.
    ASSERT_TRUE(fx.vm->save_app_state_to(dir.filePath("s.ini")));
    EXPECT_NE(fx.window.pulse()->state(), QAbstractAnimation::Running);

    // Three ways to bring the waveform back in step with the design. Each must end the pulse.
    const std::pair<const char*, std::function<void()>> stops[] = {
        {"Update", [&] { fx.window.menu_action("Update")->trigger(); }},
        {"Preset", [&] { fx.window.menu_action("Preset")->trigger(); }},
        {"Recall", [&] {
             fx.host.open_answers << dir.filePath("s.ini");
             fx.window.menu_action("Recall...")->trigger();
         }},
    };
    for (const auto& [name, stop] : stops) {
        // Adding one to the current length is a real change whatever the previous round left
        // there, so the pulse has to start again.
        fx.vm->set_symbol_length(fx.vm->m_symbolLength.value + 1);
        EXPECT_EQ(fx.window.pulse()->state(), QAbstractAnimation::Running) << name;
        // A loop count of -1 means the animation repeats until it is stopped.
        EXPECT_EQ(fx.window.pulse()->loopCount(), -1);
        EXPECT_EQ(fx.window.pulse()->duration(), 1000);
        stop();
        EXPECT_NE(fx.window.pulse()->state(), QAbstractAnimation::Running) << name;
        // Stopping an animation leaves its property at the last value reached, so the opacity must
        // be put back to 1 or the button could stay half faded.
        EXPECT_EQ(fx.window.pulse_effect()->opacity(), 1.0) << name;
    }
    // The curve rises from 0.1 to 1 and falls back within each cycle.
    EXPECT_NEAR(fx.window.pulse()->easingCurve().valueForProgress(0.5), 1.0, 1e-6);
    EXPECT_NEAR(fx.window.pulse()->easingCurve().valueForProgress(0.0), 0.0, 1e-6);
}

TEST(main_window, f5_uses_the_committed_value_and_the_tool_button_commits_first)
{
    window_fixture_t fx;
    // The spy records the configuration sent with each request, which shows the value a
    // calculation would really use.
    QSignalSpy started(fx.vm, &vm_main_t::sig_start_calc_and_update_waveform);
    ui_spin_box_t* length = fx.window.central()->data_source_box()->symbol_length_box();
    length->setFocus();
    length->selectAll();
    QTest::keyClicks(length, "777");  // still being typed: not committed
    // F5 leaves the focus in the box, so the 777 stays pending and the request goes out with the
    // old 512.
    QTest::keyClick(&fx.window, Qt::Key_F5);
    // last() on an empty spy is invalid, so the count has to be asserted first.
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.last().at(0).value<plib_modulation_config_t>().symbol_length, 512u);

    QWidget* button = fx.window.tool_bar()->widgetForAction(fx.window.tool_update_action());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(started.count(), 2);
    // The pending 777 is committed before the configuration is put together, so it is in the
    // request itself and not only in the model afterwards.
    EXPECT_EQ(started.last().at(0).value<plib_modulation_config_t>().symbol_length, 777u);
    EXPECT_EQ(fx.vm->m_symbolLength.value, 777u);
}

TEST(main_window, file_commands_ask_for_paths_and_write)
{
    window_fixture_t fx;
    QTemporaryDir dir;
    // The export writes computed samples, so there must be a result first.
    fx.vm->compute_now();
    // Answers are used up in order: the first path goes to Save As, the second to Export.
    fx.host.save_answers << dir.filePath("design.ini") << dir.filePath("wave.ARB");
    fx.window.menu_action("Save As...")->trigger();
    fx.window.menu_action("Export Waveform Data...")->trigger();
    EXPECT_TRUE(QFileInfo(dir.filePath("design.ini")).isFile());
    EXPECT_TRUE(QFileInfo(dir.filePath("wave.ARB")).isFile());
    EXPECT_EQ(fx.host.captions, (QStringList{"Save", "Export Waveform Data"}));

    // Every dialog cancelled: nothing written, nothing said, nothing changed.
    const QByteArray before = vm_state_file_t::build(*fx.vm);
    for (const char* command : {"Save As...", "Export Waveform Data...", "Recall..."})
        fx.window.menu_action(command)->trigger();
    EXPECT_EQ(vm_state_file_t::build(*fx.vm), before);
    EXPECT_TRUE(fx.host.messages.isEmpty());
    // Still just the two files from the commands that were not cancelled.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // Moves the design away from the saved 16QAM, so that finding 16QAM again proves the file was
    // loaded.
    fx.vm->set_apsk_qam_modulation(PLIB_CONST_8PSK);
    fx.host.open_answers << dir.filePath("design.ini");
    fx.window.menu_action("Recall...")->trigger();
    EXPECT_EQ(fx.vm->m_selectedApskQamModulation, PLIB_CONST_16QAM);
}

TEST(main_window, quality_figures_follow_each_result)
{
    window_fixture_t fx;
    // The en dash that stands for a figure that is not known.
    const QString NONE = QString::fromUtf8("\u2013");
    fx.vm->compute_now();
    const lib_signal_figures_t& f = fx.vm->m_signalFigures;
    ASSERT_TRUE(f.valid);
    // Root Cosine 0.35 at 1 MHz: 99 % of the power lies within the 1.35 MHz the filter passes.
    EXPECT_GT(f.occupied_bandwidth_hz, 1.0e6);
    EXPECT_LE(f.occupied_bandwidth_hz, 1.36e6);
    // The crest factor is peak over RMS in dB, here as a ratio of powers: a peak of 2 with an RMS
    // of 1 gives 10 * log10(4) = 6.02 dB.
    EXPECT_NEAR(f.crest_db, 10 * std::log10(f.peak * f.peak / (f.rms * f.rms)), 1e-9);
    const QString text = fx.window.central()->figures_view()->text();
    EXPECT_EQ(text, ui_signal_figures_view_t::figures_text(f));
    EXPECT_TRUE(text.contains("MHz")) << text.toStdString();
    // The preset's 16QAM through Root Cosine: no decision errors, a small design EVM.
    ASSERT_TRUE(f.evm.valid);
    EXPECT_EQ(f.evm.symbol_errors, 0u);
    EXPECT_LT(f.evm.rms_percent, 1.0);
    EXPECT_TRUE(text.contains("EVM 0.")) << text.toStdString();
    // 4096 samples tell the 0.01 % level only as "–"; every other figure is a number.
    const int unknown = int(std::count_if(std::begin(f.ccdf_db), std::end(f.ccdf_db),
                                          [](double x) { return !std::isfinite(x); }));
    // 0.01 % of 4096 samples is 0.41, less than one sample, so that level cannot be read. 0.1 % is
    // about 4 samples and can.
    EXPECT_EQ(unknown, 1);
    EXPECT_EQ(text.count(NONE), unknown) << text.toStdString();

    // Figures the samples cannot give read as a dash, never as nan or inf.
    lib_signal_figures_t missing = f;
    missing.ccdf_db[3] = NAN;
    missing.occupied_bandwidth_hz = 0;
    const QString partial = ui_signal_figures_view_t::figures_text(missing);
    // Two dashes, not three: entry 3 is the level that was already unknown, and the zero bandwidth
    // adds the other.
    EXPECT_EQ(partial.count(NONE), 2) << partial.toStdString();
    const QString none = ui_signal_figures_view_t::figures_text({});
    // Default figures hold nothing valid, so this is the largest number of dashes the strip can be
    // expected to show for them.
    EXPECT_EQ(none.count(NONE), 9) << none.toStdString();
    for (const QString& t : {partial, none})
        EXPECT_FALSE(t.contains("nan", Qt::CaseInsensitive) || t.contains("inf", Qt::CaseInsensitive));
    // An ideal design's EVM is round-off: no "-300.00 dB".
    lib_signal_figures_t ideal = f;
    ideal.evm.rms_db = -300.0;
    ideal.evm.rms_percent = 0.0;
    // Below -100 dB the text gives only the bound, since the exact number would be rounding noise.
    EXPECT_TRUE(ui_signal_figures_view_t::figures_text(ideal).contains("EVM 0.00 % (< -100 dB)"));
}

TEST(main_window, small_things_a_user_trips_over)
{
    window_fixture_t fx;
    QTemporaryDir dir;
    // A design saved without a suffix can be recalled: the dialog offers every file.
    fx.vm->save_app_state_to(dir.filePath("design"));
    // A change after saving, so the recall has something visible to undo.
    fx.vm->set_apsk_qam_modulation(PLIB_CONST_8PSK);
    fx.host.open_answers << dir.filePath("design");
    fx.window.menu_action("Recall...")->trigger();
    EXPECT_EQ(fx.vm->m_selectedApskQamModulation, PLIB_CONST_16QAM);
    EXPECT_TRUE(fx.host.filters.last().endsWith(";;All Files (*)")) << fx.host.filters.last().toStdString();

    // A multitone whose notch removes every tone is written, and the window says it is silent.
    fx.vm->set_modulation_type(PLIB_MODULATOR_MULTITONE);
    fx.vm->set_multitone_notch_enable(true);
    // The notch runs from the negative to the positive limit, so it covers the whole span the
    // tones can lie in.
    fx.vm->set_multitone_notch_start_freq(-fx.vm->m_multitoneNotchStartFreq.max);
    fx.vm->set_multitone_notch_stop_freq(fx.vm->m_multitoneNotchStopFreq.max);
    fx.vm->compute_now();
    // Makes sure the notch really did leave silence; otherwise the message checked below would
    // have no cause.
    ASSERT_FALSE(fx.vm->has_signal());
    // Drops earlier messages so that the count of one belongs to the export alone.
    fx.host.messages.clear();
    EXPECT_TRUE(fx.vm->export_waveform_data_to(dir.filePath("silent.ARB")));
    ASSERT_EQ(fx.host.messages.size(), 1);
    EXPECT_TRUE(fx.host.messages[0].contains("is silent or not finite")) << fx.host.messages[0].toStdString();

    // Made as small as it goes, the window keeps a usable chart.
    fx.window.show();
    // Far below what the layout allows, so the window stops at its minimum size.
    fx.window.resize(200, 150);
    // Lets the layout settle before the chart is measured.
    QApplication::processEvents();
    const QSize chart = fx.window.spectrum_view()->size();
    EXPECT_GE(chart.width(), 400) << chart.width();
    EXPECT_GE(chart.height(), 180) << chart.height();
}

TEST(main_window, help_and_about)
{
    window_fixture_t fx;
    fx.window.menu_action("Contents...")->trigger();
    auto* help = fx.window.findChild<ui_help_window_t*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QString guide = help->browser()->toPlainText();
    EXPECT_TRUE(guide.contains("Design a waveform"));
    EXPECT_TRUE(guide.contains("tarvex-cli"));
    fx.window.menu_action("Contents...")->trigger();  // the same window again
    // A second Contents must bring back the existing window, not add another child to the main
    // window.
    EXPECT_EQ(fx.window.findChildren<ui_help_window_t*>().size(), 1);

    EXPECT_TRUE(ui_main_window_t::website().startsWith("https://"));

    ui_dialog_about_t about(&fx.window);
    EXPECT_EQ(about.size(), QSize(288, 216));
    EXPECT_EQ(about.windowTitle(), "About");
    auto* info = about.findChild<QLabel*>("Info");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->text().startsWith("  Version: V2.0.0.4R2\n"));
    auto* logo = about.findChild<QPushButton*>("LogoBtn");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->text(), "Tarvex");
    // Clicks pass through the logo, so it is a button in looks only.
    EXPECT_TRUE(logo->testAttribute(Qt::WA_TransparentForMouseEvents));
    // No "Open-source.pdf" here: the acknowledgement is shown in the program.
    ASSERT_TRUE(ui_dialog_about_t::find_pdf().isEmpty());
    // Raises the label's signal directly, as a click on the link would, without having to find the
    // link's place in the text.
    emit about.link_label()->linkActivated("open-source");
    auto* text = about.findChild<QTextBrowser*>("Acknowledgement");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Qt 5"));
}

TEST(main_window, impairments_measured_back_in_the_strip)
{
    window_fixture_t fx;
    fx.vm->set_impairments_enable(true);
    fx.vm->set_noise_enable(true);
    // With Es/N0 as the reference the level compares directly with the MER measured at the
    // symbols, so 25 dB in should give about 25 dB back.
    fx.vm->set_noise_reference(1);  // Es/N0
    fx.vm->set_noise_level(25);
    fx.vm->set_iq_gain_imbalance(0.8);
    fx.vm->set_i_offset(4);
    // A fixed seed makes the noise the same on each run, so the tolerances below cannot fail by
    // chance.
    fx.vm->set_random_seed(3);
    fx.vm->compute_now();
    const lib_signal_figures_t& f = fx.vm->m_signalFigures;
    ASSERT_TRUE(f.fit.valid);
    EXPECT_NEAR(f.fit.mer_db, 25, 1.0);  // 512 symbols: within its spread
    EXPECT_NEAR(f.fit.gain_imbalance_db, 0.8, 0.1);
    EXPECT_NEAR(f.fit.i_offset_pct, 4, 0.5);
    const QString text = fx.window.central()->figures_view()->text();
    // The MER may lie between 24 and 26 dB, so only the leading 2 is compared.
    EXPECT_TRUE(text.contains("Measured: MER 2")) << text.toStdString();
    EXPECT_TRUE(text.contains("Offset I 4.")) << text.toStdString();
    fx.vm->reset_impairments();
    fx.vm->compute_now();
    // With the impairments gone there is nothing to measure back, and the strip returns to the
    // design's own EVM.
    EXPECT_FALSE(fx.vm->m_signalFigures.fit.valid);
    EXPECT_TRUE(fx.window.central()->figures_view()->text().contains("EVM 0."));
}
