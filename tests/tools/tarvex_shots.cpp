// Screenshot test of the whole window under Xvfb: starts Tarvex through its own start-up
// routine, waits for the preset waveform, grabs the screen, then switches the modulation
// to 8PSK with Gray coding through the panel as a person would, updates and grabs again;
// last the three editors (constellation with 16QAM, bit pattern with PN9, add header).
// Each picture is checked for what must be visible. Exit code 0 when all pass.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <functional>

#include "main_startup.h"
#include "ui_fft_spectrum_view.h"
#include "ui_spectrum_marker_overlay.h"
#include "ui_spectrum_markers.h"
#include "ui_ccdf_view.h"
#include "ui_eye_diagram_view.h"
#include "ui_iq_waveform_view.h"
#include "ui_vchart_plot_widget.h"
#include "ui_tab_bar.h"
#include "ui_tab_widget.h"
#include <QPushButton>
#include "ui_check_box.h"
#include "ui_double_spin_box.h"
#include "ui_combo_box.h"
#include "ui_combo_widget.h"
#include "ui_central_widget.h"
#include "ui_constellation_info_view.h"
#include "ui_data_source_box.h"
#include "ui_fft_spectrum_view.h"
#include "ui_dialog_add_header.h"
#include "ui_dialog_custom_bit_pattern_editor.h"
#include "ui_dialog_custom_constellation.h"
#include "ui_filter_box.h"
#include "ui_constellation_chart.h"
#include "ui_table_view.h"
#include "ui_user_pattern_text_edit.h"
#include <QTextEdit>
#include "ui_main_window.h"
#include "ui_dialog_impairments.h"
#include "ui_label.h"
#include "ui_modulation_box.h"
#include "ui_multitone_info_view.h"
#include "ui_vchart_axis_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_readout.h"
#include "ui_vchart_view_box.h"
#include <QButtonGroup>
#include <QLabel>
#include "vm_main.h"

namespace {

// The pictures form a chain inside the application's event loop: preset, 8PSK, quality plots,
// crest reduction, markers, dialogs, multitone. A stage hands over by a callback on the next
// result, by a zero timer or, from dialogs to multitone, by a direct call. The stages share this
// prefix, the failure count and the one vm_main_t instance, so a model setting or open tab left
// behind by one stage is what the next one sees. The prefix is joined to file names as plain text,
// so a directory must end in a slash.
QString g_prefix;
// Raised by check and read once, at the end of multitone_picture, where it decides the exit code.
int g_failures = 0;

// Declared early because the stages call forward: dialog_pictures ends by starting the multitone
// stage, which is defined below it and itself needs press_tab.
void multitone_picture(ui_main_window_t* window);
void press_tab(ui_main_window_t* window, const QString& title, QWidget* page);

// A failed check is counted and the run goes on, so one run reports the failures of the later
// stages too.
void check(bool ok, const QString& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", qPrintable(what));
    g_failures += ok ? 0 : 1;
}

QImage grab_screen(const QString& name)
{
    // Delivers waiting paint events first; without this the picture could show the state before
    // the last change.
    QApplication::processEvents();
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(g_prefix + name);
    std::printf("kept %s\n", qPrintable(g_prefix + name));
    return image;
}

// Gives global coordinates, which are used directly as pixel positions in the grabbed picture.
// That holds while one logical unit is one picture pixel and the screen starts at 0,0.
QRect on_screen(QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Pixels in the rectangle for which the test holds.
long count(const QImage& image, const QRect& r, const std::function<bool(const QColor&)>& test)
{
    long n = 0;
    // The bounds are inclusive because QRect::right() is left + width - 1: left 10 and width 5
    // visits columns 10 to 14. Clipping to the picture lets a widget hang partly off the screen,
    // and the part outside adds nothing.
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            n += test(image.pixelColor(x, y));
    return n;
}

// Shared by the spectrum curve, the constellation markers, the CCDF waveform curve and the Q
// trace, so a count means something only inside the rectangle of one widget.
bool marker_yellow(const QColor& c)
{
    return c.red() > 200 && c.green() > 170 && c.blue() < 80;
}

// All three channels must be bright, so light grey and white pass while the yellow of the curves
// fails on blue: it needs blue below 80 there and above 120 here.
bool bright_text(const QColor& c)
{
    return c.red() > 120 && c.green() > 120 && c.blue() > 120;
}

void check_panels(const QImage& image, ui_main_window_t* window, const QString& when)
{
    ui_central_widget_t* c = window->central();
    // The casts give the braced list one element type; three different pointer types would not
    // compile here. The class name in the message still comes from the real object through
    // metaObject().
    for (QWidget* panel : {static_cast<QWidget*>(c->data_source_box()), static_cast<QWidget*>(c->modulation_box()),
                           static_cast<QWidget*>(c->filter_box())}) {
        const long text = count(image, on_screen(panel), bright_text);
        check(text > 300, QString("%1: panel %2 shows text (%3 bright pixels)")
                              .arg(when, panel->metaObject()->className())
                              .arg(text));
    }
    const long curve = count(image, on_screen(window->spectrum_view()), marker_yellow);
    check(curve > 500, QString("%1: spectrum curve drawn (%2 pixels)").arg(when).arg(curve));
}

// The preset's count is kept and handed to second_picture, which compares its own count with it.
long constellation_pixels(const QImage& image, ui_main_window_t* window)
{
    return count(image, on_screen(window->central()->modulation_box()->constellation_view()), marker_yellow);
}

// Runs `then` once the next result has been stored and painted.
void after_next_result(const std::function<void()>& then)
{
    // The object serves as the connection's context: deleting it drops the connection, so later
    // results do not start the stage again. Callers must arm this before they click Update, or the
    // result could arrive with nobody listening. The callback is copied into the lambda, so it
    // outlives the caller's scope.
    auto* once = new QObject;
    QObject::connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, once, [once, then] {
        once->deleteLater();
        QTimer::singleShot(1500, then);  // the waiting box may stay up to a second
    });
}

// Matches the markers in the constellation editor's chart. Red has a window, 81 to 149, so that
// white and yellow fail: (100, 200, 50) passes, (255, 255, 0) does not.
bool marker_green(const QColor& c)
{
    return c.green() > 180 && c.red() > 80 && c.red() < 150 && c.blue() < 150;
}

// Shows a dialog beside the window, lets it paint, grabs the screen, closes it.
QImage picture_of(QDialog* dialog, const QString& name)
{
    // The dialog is still open on return, because callers need its widgets' screen positions to
    // count pixels; they close it afterwards. A dialog not exposed within five seconds is counted
    // as a failure, and the picture is taken all the same.
    dialog->show();
    dialog->move(40, 40);
    dialog->raise();
    if (!QTest::qWaitForWindowExposed(dialog, 5000))
        check(false, name + " shown");
    QApplication::processEvents();
    return grab_screen(name);
}

// Each dialog lives on this function's stack and is closed before the next is shown, so that it
// does not cover the next picture.
void dialog_pictures(ui_main_window_t* window)
{
    ui_dialog_custom_constellation_t constellation(window);
    const int qam16 = constellation.preset_selector()->findText("Preset_16QAM");
    constellation.preset_selector()->setCurrentIndex(qam16);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to run what a real choice would.
    emit constellation.preset_selector()->activated(qam16);
    QImage image = picture_of(&constellation, "tarvex-dialog-constellation.png");
    const long green = count(image, on_screen(constellation.chart()), marker_green);
    // The limit is 192 pixels, an average of 12 for each of the 16 markers. It is a total over the
    // chart and does not tell the markers apart.
    check(green > 16 * 12, QString("constellation editor: 16 markers (%1 pixels)").arg(green));
    const long table = count(image, on_screen(constellation.table()), bright_text);
    check(table > 500, QString("constellation editor: table text (%1 pixels)").arg(table));
    constellation.close();

    ui_dialog_custom_bit_pattern_editor_t bits(window);
    bits.action("PN9")->trigger();
    image = picture_of(&bits, "tarvex-dialog-bit-pattern.png");
    // Black digits on the editor's light background.
    const long digits =
        count(image, on_screen(bits.editor()), [](const QColor& c) { return c.lightness() < 80; });
    // PN9 repeats after 2^9 - 1 = 511 bits, so one full period is expected in the pattern as well
    // as dark digits on the screen.
    check(bits.get_pattern().size() == 511 && digits > 2000,
          QString("bit pattern editor: PN9 digits (%1 pixels)").arg(digits));
    bits.close();

    ui_dialog_add_header_t header(window);
    image = picture_of(&header, "tarvex-dialog-add-header.png");
    const long text = count(image, on_screen(header.header_edit()), bright_text);
    check(text > 300, QString("add header: proposed header (%1 pixels)").arg(text));
    header.close();

    vm_main_t* vm = vm_main_t::instance();
    vm->set_impairments_enable(true);
    vm->set_i_offset(10);
    vm->set_frequency_offset(1000);
    ui_dialog_impairments_t impairments(window);
    image = picture_of(&impairments, "tarvex-dialog-impairments.png");
    const long fields = count(image, on_screen(&impairments), bright_text);
    check(fields > 1500 && impairments.leakage()->full_text() == "-20.00 dBc",
          QString("impairments: fields and carrier leakage (%1 pixels)").arg(fields));
    impairments.close();
    // Puts the impairments back before the multitone stage, which measures its own spectrum and
    // I/Q traces.
    vm->reset_impairments();
    // This returns after arming its callback and clicking Update, so the dialogs above are
    // destroyed before the multitone result is pictured.
    multitone_picture(window);
}

// A ten-tone comb: the panel says where the tones are, the spectrum shows ten lines a side
// on a floor at the data's level, and the I/Q time axis reads seconds with a readout.
void multitone_picture(ui_main_window_t* window)
{
    // The family is chosen by a click on its button and the numbers go straight into the model.
    // The checks wait in the callback, because nothing can be read from the screen until the
    // Update click at the end has produced a result.
    vm_main_t* vm = vm_main_t::instance();
    window->central()->modulation_box()->family_buttons()->button(PLIB_MODULATOR_MULTITONE)->click();
    vm->set_multitone_sample_rate(8.192e6);
    vm->set_multitone_freq_spacing(2e6);
    vm->set_multitone_number(10);
    after_next_result([window] {
        ui_central_widget_t* c = window->central();
        QImage image = grab_screen("tarvex-window-multitone.png");
        const QString note = c->modulation_box()->multitone_view()->note()->text();
        check(note.startsWith("10 tones every 100 kHz") && c->modulation_box()->multitone_view()->note()->isVisible(),
              "multitone: the comb said beside its fields (" + note + ")");
        const QRect spectrum = on_screen(window->spectrum_view());
        const long curve = count(image, spectrum, marker_yellow);
        check(curve > 300, QString("multitone: spectrum lines drawn (%1 pixels)").arg(curve));
        press_tab(window, "IQ Waveform", c->iq_view());
        // Switched on for the readout and tick checks, and back off before the run ends.
        c->iq_view()->set_time_in_seconds(true);
        ui_vchart_view_box_t* vb = c->iq_view()->i_plot()->plot_item()->get_view_box();
        QTest::mouseMove(vb, vb->rect().center());
        // The readout is also placed directly at the same point as the simulated mouse move, so
        // its text does not depend on that event alone.
        c->iq_view()->i_readout()->show_at(vb->rect().center());
        image = grab_screen("tarvex-window-iq-seconds.png");
        const QString readout = c->iq_view()->i_readout()->text();
        check(readout.startsWith("Sample ") && readout.contains("s), I "), "I/Q: the readout under the mouse (" + readout + ")");
        const QStringList ticks = c->iq_view()->q_plot()->plot_item()->get_axis(Qt::BottomEdge)->tick_labels();
        // Looks for the Greek mu of a micro prefix. The labels are joined first, so one label that
        // carries it is enough.
        check(ticks.join(" ").contains(QString::fromUtf8("\u03bc")), "I/Q: time axis in seconds (" + ticks.join(" ") + ")");
        c->iq_view()->set_time_in_seconds(false);
        // The chain ends here: this leaves the event loop with 0 if no check failed in any stage.
        QCoreApplication::exit(g_failures == 0 ? 0 : 1);
    });
    QTest::mouseClick(window->tool_bar()->widgetForAction(window->tool_update_action()), Qt::LeftButton);
}

// Opens a tab as a person does, a press on its button in the tab bar, and waits until its
// page is shown (the grab then paints it).
void press_tab(ui_main_window_t* window, const QString& title, QWidget* page)
{
    // The button is found by its visible text, so a renamed tab presses nothing. The wait below
    // then runs out after five seconds and counts a failure, and the caller carries on with
    // whatever page is open.
    for (QPushButton* b : window->central()->tab_widget()->tab_bar()->findChildren<QPushButton*>())
        if (b->text() == title)
            QTest::mousePress(b, Qt::LeftButton);
    if (!QTest::qWaitFor([page] { return page->isVisible(); }, 5000))
        check(false, title + " page shown");
}

// The noise reference on the CCDF page. It needs blue above 170, so no pixel can count both here
// and as marker_yellow.
bool ccdf_blue(const QColor& c)
{
    return c.blue() > 170 && c.green() > 130 && c.red() < 130;
}

// Grey has equal red and blue, so (150, 150, 150) gives a difference of 0 and fails, while a
// coloured density pixel such as (40, 160, 120) passes with 80.
bool eye_colour(const QColor& c)
{
    return c.green() > 90 && std::abs(c.red() - c.blue()) > 30;  // the palette, not grey text
}

void crest_picture(ui_main_window_t* window);
void markers_picture(ui_main_window_t* window);

bool iq_green(const QColor& c)
{
    return std::abs(c.red() - 0x59) < 40 && std::abs(c.green() - 0x9A) < 40 && std::abs(c.blue() - 0x39) < 40;
}

// Works on the 8PSK result that second_picture checked: CCDF, eye and I/Q tabs need no new
// calculation. Only the crest reduction at the end does, so the rest of the chain continues from
// its callback.
void quality_pictures(ui_main_window_t* window)
{
    ui_central_widget_t* c = window->central();
    press_tab(window, "CCDF", c->ccdf_view());
    QImage image = grab_screen("tarvex-window-ccdf.png");
    const QRect ccdf = on_screen(c->ccdf_view());
    const long curve = count(image, ccdf, marker_yellow);
    const long reference = count(image, ccdf, ccdf_blue);
    check(c->ccdf_view()->isVisible() && curve > 300,
          QString("CCDF: waveform curve drawn (%1 pixels)").arg(curve));
    check(reference > 200, QString("CCDF: noise reference drawn (%1 pixels)").arg(reference));
    press_tab(window, "Eye", c->eye_view());
    image = grab_screen("tarvex-window-eye.png");
    const long eye_i = count(image, on_screen(c->eye_view()->i_plot()), eye_colour);
    const long eye_q = count(image, on_screen(c->eye_view()->q_plot()), eye_colour);
    check(c->eye_view()->isVisible() && eye_i > 2000 && eye_q > 2000,
          QString("Eye: I and Q densities drawn (%1 and %2 pixels)").arg(eye_i).arg(eye_q));
    // The sample index is implied (the curves hold no x array): both traces still span
    // their plots from edge to edge.
    press_tab(window, "IQ Waveform", c->iq_view());
    image = grab_screen("tarvex-window-iq.png");
    for (const bool is_i : {true, false}) {
        ui_vchart_plot_widget_t* plot = is_i ? c->iq_view()->i_plot() : c->iq_view()->q_plot();
        bool (*colour)(const QColor&) = is_i ? iq_green : marker_yellow;
        // Past the value axis (64 pixels) on the left.
        const QRect area = on_screen(plot).adjusted(72, 0, 0, 0);
        // Counting the outer tenths separately catches a trace squeezed into part of the plot,
        // which the total alone could miss. For an area 500 wide starting at 0, the strips are
        // columns 0 to 49 and 449 to 498.
        const int tenth = area.width() / 10;
        const long whole = count(image, area, colour);
        const long at_left = count(image, QRect(area.left(), area.top(), tenth, area.height()), colour);
        const long at_right = count(image, QRect(area.right() - tenth, area.top(), tenth, area.height()), colour);
        check(whole > 2000 && at_left > 100 && at_right > 100,
              QString("IQ: %1 trace drawn edge to edge (%2 pixels, %3 and %4 in the outer tenths)")
                  .arg(is_i ? "I" : "Q")
                  .arg(whole)
                  .arg(at_left)
                  .arg(at_right));
    }
    // Crest reduction on through its switch, Update: the CCDF tab draws the curve before it.
    ui_filter_box_t* filter = c->filter_box();
    QCheckBox* crest = filter->crest_switch();
    // Clicks near the left edge, where the indicator is. A check box reacts on its indicator and
    // label, so the default click in the centre could miss when the widget is stretched wide.
    QTest::mouseClick(crest, Qt::LeftButton, Qt::NoModifier, QPoint(8, crest->height() / 2));
    // 8PSK's own crest factor is under 3 dB: a target below it.
    QDoubleSpinBox* target = filter->crest_target_box();
    // Selecting everything makes the typed 2 replace the old value instead of joining it, and
    // Enter commits the number before Update is clicked.
    target->setFocus();
    target->selectAll();
    QTest::keyClicks(target, "2");
    QTest::keyClick(target, Qt::Key_Enter);
    after_next_result([window] { crest_picture(window); });
    QTest::mouseClick(window->tool_bar()->widgetForAction(window->tool_update_action()), Qt::LeftButton);
}

// Overlaps marker_red, so the two are told apart by place: this one is counted on the CCDF page,
// the other on the spectrum.
bool unclipped_red(const QColor& c)
{
    return c.red() > 190 && c.green() > 80 && c.green() < 150 && c.blue() > 90 && c.blue() < 160;
}

bool marker_red(const QColor& c)
{
    return c.red() > 220 && c.green() > 80 && c.green() < 130 && c.blue() > 80 && c.blue() < 130;
}

// The spectrum with a peak marker, a second one as a delta and a band power marker.
void markers_picture(ui_main_window_t* window)
{
    // Needs the spectrum tab open, which crest_picture sees to before it starts this stage.
    ui_fft_spectrum_view_t* view = window->spectrum_view();
    ui_spectrum_markers_t& m = view->markers();
    m.peak_search();
    m.add();
    m.set_active(0);
    m.set_band_width(1e6);
    // Asks the overlay to repaint with the new markers; grab_screen then delivers that paint
    // before it takes the picture.
    view->overlay()->update();
    const QImage image = grab_screen("tarvex-window-markers.png");
    const long red = count(image, on_screen(view), marker_red);
    check(m.count() == 2 && red > 20, QString("spectrum: marker 1 drawn on the trace (%1 pixels)").arg(red));
    const QStringList text = m.readouts();
    // Three lines are expected: one for each of the two markers, then the band power with its 1e6
    // width written as 1 MHz.
    check(text.size() == 3 && text[0].contains("M1 ") && text[2].startsWith("Band 1 MHz: "),
          "spectrum: marker readouts (" + text.join(" | ") + ")");
    // Removes the markers and the band so that the later multitone spectrum is drawn without them.
    m.clear();
    m.set_band_width(0);
    QTimer::singleShot(0, [window] { dialog_pictures(window); });
}

void crest_picture(ui_main_window_t* window)
{
    ui_central_widget_t* c = window->central();
    press_tab(window, "CCDF", c->ccdf_view());
    const QImage image = grab_screen("tarvex-window-crest.png");
    const long before = count(image, on_screen(c->ccdf_view()), unclipped_red);
    check(before > 200, QString("CCDF: the curve before crest reduction drawn (%1 pixels)").arg(before));
    const QString achieved = c->filter_box()->crest_achieved()->full_text();
    check(achieved.endsWith(" dB") && c->filter_box()->crest_achieved()->isVisible(),
          "crest reduction: what it reached beside the target (" + achieved + ")");
    // Turned off again so that the multitone design computed later is not crest reduced.
    vm_main_t::instance()->set_crest_reduction_enable(false);
    press_tab(window, "FFT Spectrum", window->spectrum_view());
    QTimer::singleShot(0, [window] { markers_picture(window); });
}

void second_picture(ui_main_window_t* window, long preset_markers)
{
    const QImage image = grab_screen("tarvex-window-8psk.png");
    check_panels(image, window, "8PSK");
    const vm_main_t* vm = vm_main_t::instance();
    // Reads the model itself, to prove that the choice and the tick made on the panel arrived
    // there.
    check(vm->m_selectedApskQamModulation == PLIB_CONST_8PSK && vm->m_grayEnable, "8PSK with Gray in the model");
    const long markers = constellation_pixels(image, window);
    // Compares with the preset's count instead of a fixed number. The lower bound matters, since
    // an empty chart would also take fewer pixels than 16 markers.
    check(markers > 0 && markers < preset_markers,
          QString("8 markers take fewer pixels than 16 (%1 < %2)").arg(markers).arg(preset_markers));
    QTimer::singleShot(0, [window] { quality_pictures(window); });
}

void first_picture(ui_main_window_t* window)
{
    const QImage image = grab_screen("tarvex-window-preset.png");
    check(window->size() == QSize(1100, 700), "window 1100 x 700");
    check_panels(image, window, "preset");
    const long markers = constellation_pixels(image, window);
    check(markers > 16 * 12, QString("16QAM markers visible (%1 pixels)").arg(markers));

    // As a person: pick 8PSK, tick Gray, press Update.
    ui_modulation_box_t* box = window->central()->modulation_box();
    QComboBox* selector = box->apsk_qam_selector()->combo_box();
    const int index = selector->findText("8PSK");
    selector->setCurrentIndex(index);
    emit selector->activated(index);
    QCheckBox* gray = box->gray_box();
    QTest::mouseClick(gray, Qt::LeftButton, Qt::NoModifier, QPoint(8, gray->height() / 2));
    // Armed before the click below, and it carries the 16QAM count along as the baseline for the
    // next stage.
    after_next_result([window, markers] { second_picture(window, markers); });
    QTest::mouseClick(window->tool_bar()->widgetForAction(window->tool_update_action()), Qt::LeftButton);
}

}  // namespace

int main(int argc, char** argv)
{
    g_prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("./");
    // The application is told of its program name alone, so it does not see the output prefix as
    // an argument of its own.
    int app_argc = 1;
    return main_startup_t::run(app_argc, argv, [](QMainWindow* w) {
        auto* window = qobject_cast<ui_main_window_t*>(w);
        // The preset's result is already on its way: picture it once it is drawn.
        after_next_result([window] { first_picture(window); });
        // This timer is never cancelled, so the minute covers the whole chain up to the multitone
        // picture, not just the first result. A new stage or longer wait has to fit into it.
        QTimer::singleShot(60000, [] {
            std::printf("FAILED: no result within a minute\n");
            QCoreApplication::exit(1);
        });
    });
}
