// Screenshot tour under Xvfb: the main window with the preset, each family page of the
// modulation panel, an open menu, About, the constellation viewer and every dialog (the
// download dialog with the fake instrument listed). Each picture is kept and checked: the
// look's colours where they must be, and no large area in the light default palette.
// With QT_SCALE_FACTOR=2 it also checks that no panel text is cut off.
// Usage: tarvex-tour OUTPUT_PREFIX FAKE_INSTRUMENT

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <QGroupBox>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "main_startup.h"
#include "ui_central_widget.h"
#include "ui_tab_widget.h"
#include "ui_combo_widget.h"
#include "ui_constellation_chart.h"
#include "ui_constellation_info_view.h"
#include "ui_combo_box.h"
#include "ui_data_source_box.h"
#include "ui_filter_box.h"
#include "ui_dialog_about.h"
#include "ui_dialog_add_header.h"
#include "ui_dialog_export_profile.h"
#include "ui_dialog_time_structure.h"
#include "ui_filter_box.h"
#include "ui_frame_timeline.h"
#include "ui_iq_waveform_view.h"
#include "ui_dialog_custom_bit_pattern_editor.h"
#include "ui_constellation_table_model.h"
#include "ui_dialog_custom_constellation.h"
#include "ui_table_view.h"
#include "ui_check_box.h"
#include "ui_dev_item.h"
#include "ui_dev_list_widget.h"
#include "ui_dialog_download_waveform_data.h"
#include "ui_help_window.h"
#include "ui_user_pattern_text_edit.h"
#include "ui_label.h"
#include "ui_push_button.h"
#include "ui_dev_list_widget.h"
#include "ui_main_window.h"
#include "ui_modulation_box.h"
#include "ui_push_button.h"
#include "vm_main.h"

namespace {

// The program starts a fake instrument if given one, runs the application and, 1.5 seconds after
// the first result, walks through the windows in a single function, tour. Windows are grabbed as
// whole-screen pictures, and positions are converted from Qt's logical units to picture pixels, so
// the same checks work at scale 1 and 2. The prefix and the scaled flag are set in main before
// start-up; the failure count decides the exit code at the end of the tour. The fake must be
// running before start-up because it is announced through environment variables.
QString g_prefix;
int g_failures = 0;
// True when QT_SCALE_FACTOR is exactly "2". The tour then stops after the main window and its text
// check.
bool g_scaled = false;

void check(bool ok, const QString& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", qPrintable(what));
    // Output into a pipe or file is buffered in blocks; flushing shows each verdict at once and
    // keeps it if the run is killed later.
    std::fflush(stdout);
    g_failures += ok ? 0 : 1;
}

// Waits for what the picture depends on: every shown window mapped and exposed by the X
// server, then the paint events that follow delivered.
void settle()
{
    // Hidden windows are skipped, since they would never be exposed. A window that fails to appear
    // in five seconds is counted as a failure and the picture is still taken.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !QTest::qWaitForWindowExposed(w, 5000))
            check(false, "window exposed: " + w->objectName() + " " + w->metaObject()->className());
    QApplication::processEvents();
    QApplication::processEvents();  // paints posted while the first round laid windows out
}

QImage grab(const QString& name)
{
    // Settling is part of each grab, so callers can show a window and grab it straight away. The
    // name is given without its extension.
    settle();
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(g_prefix + name + ".png");
    return image;
}

// Device pixels of a widget on the screen picture.
QRect on_screen(QWidget* w, const QImage& image)
{
    // The ratio of picture width to logical screen width. With a 1920 pixel picture of a 960 unit
    // screen it is 2, so a widget at (100, 50) sized 300 x 20 becomes (200, 100) sized 600 x 40.
    const double s = image.width() / double(QGuiApplication::primaryScreen()->geometry().width());
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return QRect(int(p.x() * s), int(p.y() * s), int(w->width() * s), int(w->height() * s));
}

// Reads one pixel at a point given in the widget's own logical units, scaled as in on_screen. The
// point must be on the screen, as a position outside the picture has no valid colour.
QColor at(const QImage& image, QWidget* w, QPoint local)
{
    const double s = image.width() / double(QGuiApplication::primaryScreen()->geometry().width());
    const QPoint p = w->mapToGlobal(local);
    return image.pixelColor(int(p.x() * s), int(p.y() * s));
}

bool near(const QColor& c, const QColor& want, int tolerance = 6)
{
    // The tolerance is inclusive and applies to each channel by itself: with 6, a wanted red of 23
    // accepts 17 to 29.
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

void check_colour(const QString& what, const QColor& got, const QColor& want)
{
    check(near(got, want), QString("%1 is %2 (%3)").arg(what, want.name(), got.name()));
}

// Share of the widget's area covered by the light default palette: 8 x 8 blocks that are
// almost all light, unsaturated grey (text alone never fills a block). Controls the look
// makes light on purpose (disabled push buttons, the bit pattern editor) are left out.
double light_share(const QImage& image, QWidget* w)
{
    // Collected in picture pixels, like the blocks they are compared with below.
    QVector<QRect> excluded;
    for (QWidget* child : w->findChildren<QWidget*>()) {
        const bool disabled_button = qobject_cast<QPushButton*>(child) && !child->isEnabled();
        if (child->isVisible() && (disabled_button || qobject_cast<QPlainTextEdit*>(child) ||
                                   qobject_cast<ui_user_pattern_text_edit_t*>(child)))
            excluded.append(on_screen(child, image));
    }
    // Cut to the picture, so parts of the widget beyond the screen are not read.
    const QRect r = on_screen(w, image) & image.rect();
    long light = 0, all = 0;
    // Only whole blocks count, and since bottom() is top + height - 1, a height of 16 gives one
    // row of blocks and 17 gives two.
    for (int by = r.top(); by + 8 <= r.bottom(); by += 8)
        for (int bx = r.left(); bx + 8 <= r.right(); bx += 8) {
            const QRect block(bx, by, 8, 8);
            // A block that merely touches a left-out control is dropped from both the light count
            // and the total, so such controls do not dilute the share either.
            if (std::any_of(excluded.begin(), excluded.end(), [&](const QRect& e) { return e.intersects(block); }))
                continue;
            int n = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += c.lightness() > 200 && c.hslSaturation() < 30;
                }
            // 58 of the 64 pixels is about 91 percent, which leaves room for a few dark pixels
            // from a border or a letter.
            light += n >= 58;
            ++all;
        }
    // With no block to judge, for example when the whole area is left out, the share is 0 and the
    // check passes.
    return all > 0 ? double(light) / all : 0.0;
}

void check_dark(const QImage& image, QWidget* w, const QString& what, double limit = 0.01)
{
    // The limit itself already fails: at 0.01, 9 light blocks in 1000 pass and 10 do not.
    const double share = light_share(image, w);
    check(share < limit, QString("%1: %2 % light default grey").arg(what).arg(share * 100, 0, 'f', 1));
}

// Shows a dialog, pictures it, checks it keeps the dark look and closes it.
void picture_dark(QWidget* dialog, const QString& name, const QString& what)
{
    // The check runs before the dialog closes, because it needs the positions and visibility of
    // the child widgets. The dialog itself stays the caller's.
    dialog->show();
    check_dark(grab(name), dialog, what);
    dialog->close();
}

// Every label and button text in the widget fits its width (no cut text).
void check_text_fits(QWidget* root, const QString& what)
{
    int cut = 0;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        QString text;
        // Rich text is skipped because its markup would be measured as if it were shown. Labels on
        // automatic format are caught by mightBeRichText.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->textFormat() != Qt::RichText &&
                                                     !Qt::mightBeRichText(label->text()))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        // A text with line breaks would be measured as one long line, so it is left out.
        if (text.isEmpty() || text.contains('\n'))
            continue;
        const int need = w->fontMetrics().horizontalAdvance(text);
        // Both widths are in logical units, so the scale does not matter. One unit is allowed for
        // rounding: a text of 81 in a width of 80 passes, 82 is reported.
        if (need > w->width() + 1) {
            std::printf("  cut: '%s' needs %d, has %d\n", qPrintable(text), need, w->width());
            ++cut;
        }
    }
    check(cut == 0, QString("%1: no cut text").arg(what));
}

// Makes a choice as a user would: setCurrentIndex changes the box but does not emit activated, so
// that signal is sent by hand.
void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    box->setCurrentIndex(i);
    emit box->activated(i);
}

void tour(ui_main_window_t* window)
{
    // The steps share one window and one model, so each puts back what it changed where a later
    // picture depends on it: the family page, the burst design and the open tab.
    vm_main_t* vm = vm_main_t::instance();
    ui_central_widget_t* c = window->central();
    QImage image = grab(g_scaled ? "tour-scaled-main" : "tour-main");
    // One unit inside the corner of the central widget, to read the background itself.
    check_colour("window background", at(image, c, QPoint(1, 1)), QColor("#0C0C0E"));
    QWidget* body = c->data_source_box()->body();
    check_colour("panel body", at(image, body, QPoint(body->width() / 2, body->height() - 4)), QColor("#17181B"));
    check_dark(image, window, "main window");
    // The selected tab: white at alpha 20 over the tab widget's #111215.
    QWidget* tab = c->tab_widget()->findChild<QPushButton*>("TabButton");
    // Blending white at 20/255 over red 17 gives 17 + 238*20/255, about 35.7, and over blue 21
    // about 39.4; both are well within the tolerance around the wanted colour. If no button has
    // that name, the colour is not checked.
    if (tab != nullptr)
        check_colour("selected tab button", at(image, tab, QPoint(6, tab->height() / 2)), QColor(35, 35, 39));
    // The scaled run is about text widths, so it ends here and leaves the dialogs and the
    // instrument to the unscaled run.
    if (g_scaled) {
        for (QWidget* panel : {static_cast<QWidget*>(c->data_source_box()), static_cast<QWidget*>(c->modulation_box()),
                               static_cast<QWidget*>(c->filter_box())})
            check_text_fits(panel, panel->metaObject()->className());
        QCoreApplication::exit(g_failures == 0 ? 0 : 1);
        return;
    }

    ui_modulation_box_t* box = c->modulation_box();
    // Each entry holds a picture name and the action that opens its page. The first three only
    // change the selector on the page already open; the others click a family button first or
    // last. The lambdas capture by reference and are used within this function only.
    const std::pair<const char*, std::function<void()>> pages[] = {
        {"ask", [&] { choose(box->apsk_qam_selector()->combo_box(), "2ASK"); }},
        {"psk", [&] { choose(box->apsk_qam_selector()->combo_box(), "8PSK"); }},
        {"apsk-qam", [&] { choose(box->apsk_qam_selector()->combo_box(), "32APSK"); }},
        {"fsk", [&] { box->family_buttons()->button(1)->click(); choose(box->mfsk_selector()->combo_box(), "4FSK"); }},
        {"multitone", [&] { box->family_buttons()->button(2)->click(); }},
        {"custom", [&] {
             // Four points on the axes, numbered 0 to 3 around the circle, are stored before the
             // page is opened so that it has a constellation to show.
             vm->set_custom_constellation({{0, {1, 0}}, {1, {0, 1}}, {2, {-1, 0}}, {3, {0, -1}}});
             box->family_buttons()->button(3)->click();
         }},
    };
    for (const auto& [name, show] : pages) {
        show();
        image = grab(QString("tour-family-") + name);
        check_dark(image, window, QString("family page %1").arg(name));
    }
    // Back to the first family, so the burst design below does not build on the custom page.
    box->family_buttons()->button(0)->click();

    // A burst design: the timeline over the I/Q charts and the window that edits it.
    vm->set_frame_enable(true);
    // With BPSK each symbol carries one bit, so the 13 digits of the sync pattern fill its 13
    // symbols exactly. The three fields together are 16 + 13 + 80 = 109 symbols.
    vm->set_frame_fields("preamble symbols=16 bits=pattern:1010 map=BPSK; sync symbols=13 bits=pattern:1111100110101 "
                         "map=BPSK; payload symbols=80 crc=16");
    vm->set_burst_ramp(4);
    vm->set_burst_guard(24);
    vm->set_frame_slots("on, off, on:-6");
    vm->set_marker(0, "slot:16; purpose=trigger");
    vm->set_marker(1, "burst:-8:8");
    vm->set_marker(2, "field:sync");
    vm->make_current();
    c->tab_widget()->set_current_index(1);
    // The timeline may appear only after events have been handled, so it is waited for. The
    // outcome is checked after the grab, which leaves a picture of the failure as well.
    const bool shown = QTest::qWaitFor([c] { return c->iq_view()->timeline()->isVisible(); }, 3000);
    image = grab("tour-bursts");
    check(shown, "a burst design shows its timeline over the I/Q charts");
    check_dark(image, window, "burst design");
    c->filter_box()->show_time_structure();
    check_dark(grab("tour-bursts-window"), c->filter_box()->time_structure_dialog(), "bursts window");
    c->filter_box()->time_structure_dialog()->close();
    // Ends the burst design and makes the change current, then returns to the first tab for the
    // pictures that follow.
    vm->set_frame_enable(false);
    vm->make_current();
    c->tab_widget()->set_current_index(0);

    QMenu* file = window->menuBar()->actions().first()->menu();
    // popup returns at once, where exec would hold the tour until the menu was closed.
    file->popup(window->mapToGlobal(QPoint(10, 30)));
    image = grab("tour-menu-file");
    check_dark(image, file, "File menu");
    file->close();

    ui_dialog_about_t about(window);
    about.show();
    image = grab("tour-about");
    check_dark(image, &about, "About", 0.02);  // its large logo text is light on purpose
    check_colour("push button", at(image, about.findChild<ui_push_button_t*>(), QPoint(4, 4)), QColor("#006CC2"));
    about.close();

    QWidget* viewer = box->constellation_view()->chart()->open_viewer();
    image = grab("tour-viewer");
    check_dark(image, viewer, "constellation viewer");
    viewer->close();

    ui_dialog_custom_constellation_t constellation(window);
    // Shown first because isVisible is false for the children of a hidden dialog, and the tool bar
    // buttons are tested for it below.
    constellation.show();
    constellation.load_preset(PLIB_CONST_8PSK);
    QCoreApplication::processEvents();
    // At the dialog's own size every tool bar action shows and every number fits its cell.
    for (QAction* a : constellation.tool_bar_actions()) {
        QWidget* button = constellation.action_widget(a);
        check(button != nullptr && button->isVisible(), "constellation editor shows its action " + a->text());
    }
    const QFontMetrics cells(constellation.table()->font());
    int cut_cells = 0;
    // The five columns are measured with the table's own font, with 8 units added for the cell's
    // margins: in a column 60 wide, a text of 52 fits and one of 53 counts as cut.
    for (int r = 0; r < constellation.model()->rowCount(); ++r)
        for (int col = 0; col < 5; ++col)
            cut_cells += cells.horizontalAdvance(constellation.model()->index(r, col).data().toString()) + 8 >
                         constellation.table()->columnWidth(col);
    check(cut_cells == 0, QString("constellation editor: %1 numbers cut in their cells").arg(cut_cells));
    picture_dark(&constellation, "tour-constellation-editor", "constellation editor");
    ui_dialog_custom_bit_pattern_editor_t bits(window);
    picture_dark(&bits, "tour-bit-pattern-editor", "bit pattern editor");
    ui_help_window_t help(window);
    help.resize(700, 500);
    picture_dark(&help, "tour-help", "help window");
    ui_dialog_add_header_t header(window);
    picture_dark(&header, "tour-add-header", "add header");
    ui_dialog_export_profile_t exporting(window);
    exporting.profile_selector()->setCurrentIndex(exporting.profile_selector()->findText("vsg-newer"));
    exporting.show();
    // Looks for the wording and not the figures, so the design may change without breaking the
    // check. simplified() folds line breaks to keep the message on one line.
    check(exporting.plan_label()->text().contains(" samples ("),
          "export with profile: the plan for the design (" + exporting.plan_label()->text().simplified() + ")");
    check_dark(grab("tour-export-profile"), &exporting, "export with profile");
    exporting.close();

    ui_dialog_download_waveform_data_t download(window);
    download.show();
    // The list fills while events are handled, so it is polled for up to four seconds. This needs
    // the environment that start_fake sets.
    const bool listed = QTest::qWaitFor([&] { return !download.device_list()->rows().isEmpty(); }, 4000);
    image = grab("tour-download");
    check(listed, "download dialog lists the fake instrument");
    check_dark(image, &download, "download dialog");
    // Without a row, first() below would have nothing to return, so the remaining steps are
    // skipped; the failure has been counted already.
    if (listed) {
        // The fake instrument refuses the waveform: the row says so in the instrument's words.
        ui_dev_item_t* row = download.device_list()->rows().first();
        // The double click connects the row. Its identity text has to arrive before the row is
        // ticked and the download pressed.
        QTest::mouseDClick(row, Qt::LeftButton);
        const bool connected = QTest::qWaitFor([&] { return row->idn_label()->full_text().contains("FAKE-SG1"); }, 4000);
        check(connected, "download dialog connects the fake instrument");
        row->tick_box()->click();
        download.download_button()->click();
        const bool refused =
            QTest::qWaitFor([&] { return row->idn_label()->full_text().contains("Data out of range"); }, 10000);
        image = grab("tour-download-refused");
        check(refused, "a refused download shows the instrument's error in its row");
    }
    download.close();
    QCoreApplication::exit(g_failures == 0 ? 0 : 1);
}

// Starts the fake instrument as a child process and learns its ports from the line it prints.
// Returns the child's id, or -1 if the pipe or the fork fails, in which case no variable is set.
pid_t start_fake(const char* path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's standard output becomes the pipe, so its "ready" line reaches the parent.
        dup2(fds[1], STDOUT_FILENO);
        execl(path, path, "--portmap-port", "0", "--error", "-222,\"Data out of range\"", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and output buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    // The parent must give up its copy of the write end: otherwise a child that dies early would
    // leave the read below waiting forever instead of seeing the end of the file.
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    int pmap = 0, core = 0, sock = 0;
    // Blocks until the line arrives, so the ports are known before the application starts. All
    // three numbers must be read; only the portmap one is used.
    if (std::fscanf(out, "ready portmap=%d core=%d socket=%d", &pmap, &core, &sock) == 3) {
        setenv("TARVEX_VXI11_PORTMAP_PORT", std::to_string(pmap).c_str(), 1);
        setenv("TARVEX_VISA_RESOURCES", "TCPIP0::127.0.0.1::inst0::INSTR", 1);
        setenv("TARVEX_VISA_LIBRARY", "builtin", 1);
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv)
{
    g_prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("./");
    g_scaled = qgetenv("QT_SCALE_FACTOR") == "2";
    // Runs before the application starts, which therefore finds the variables in its environment.
    const pid_t fake = argc > 2 ? start_fake(argv[2]) : -1;
    int app_argc = 1;
    const int code = main_startup_t::run(app_argc, argv, [](QMainWindow* w) {
        auto* window = qobject_cast<ui_main_window_t*>(w);
        auto* once = new QObject;
        // Deleting the context object drops the connection, so results produced during the tour do
        // not start it again.
        QObject::connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, once, [once, window] {
            once->deleteLater();
            QTimer::singleShot(1500, [window] { tour(window); });
        });
        // Never cancelled, so the 90 seconds cover start-up and the whole tour, including its
        // waits.
        QTimer::singleShot(90000, [] {
            std::printf("FAILED: the tour did not finish\n");
            QCoreApplication::exit(1);
        });
    });
    // The test for a positive id matters beyond the missing argument: kill with -1 would signal
    // every process this user may signal. waitpid then collects the child so that it does not stay
    // behind as a zombie.
    if (fake > 0) {
        kill(fake, SIGTERM);
        waitpid(fake, nullptr, 0);
    }
    return code;
}
