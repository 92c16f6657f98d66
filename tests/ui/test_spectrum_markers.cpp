// Spectrum markers on a known spectrum: three tones over a floor, placed by click, moved by
// the arrow keys, found by peak search, measured as band power against a sum written out here.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <cmath>

#include "ui_fft_spectrum_view.h"
#include "ui_spectrum_marker_overlay.h"
#include "ui_spectrum_markers.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_view_box.h"

namespace {

// 1 000 lines from -500 kHz in 1 kHz steps at -80 dB, tones of 0 dB at +100 kHz, -6 dB at
// -200 kHz and -20 dB at +300 kHz.
void known_trace(QVector<double>& hz, QVector<double>& db)
{
    hz.clear();
    db.clear();
    for (int k = 0; k < 1000; ++k) {
        hz << (k - 500) * 1000.0;
        db << -80.0;
    }
    db[600] = 0.0;
    db[300] = -6.0;
    db[800] = -20.0;
    db[301] = -10.0;  // a shoulder, not a peak of its own
}

QAction* menu_action(ui_fft_spectrum_view_t& view, const QString& text)
{
    for (QAction* a : view.marker_menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

}  // namespace

TEST(spectrum_markers, peaks_snaps_deltas_and_band_power)
{
    QVector<double> hz, db;
    known_trace(hz, db);
    ui_spectrum_markers_t m;
    m.set_trace(hz, db);
    ASSERT_TRUE(m.peak_search());
    EXPECT_EQ(m.hz(0), 100000.0);
    ASSERT_TRUE(m.next_peak());
    EXPECT_EQ(m.hz(0), -200000.0);  // the shoulder at -199 kHz is no peak
    ASSERT_TRUE(m.next_peak());
    EXPECT_EQ(m.hz(0), 300000.0);
    // A click between lines snaps to the nearer; the keys move a line, never off the trace.
    EXPECT_EQ(m.snap(100400.0), 600);
    EXPECT_EQ(m.snap(100600.0), 601);
    EXPECT_EQ(m.snap(-1e9), 0);
    EXPECT_EQ(m.snap(1e9), 999);
    ASSERT_TRUE(m.place(100400.0));
    EXPECT_EQ(m.db(0), 0.0);
    m.step(-1000);
    EXPECT_EQ(m.line(0), 0);
    // A second marker on the next highest line, read as a delta to the first.
    m.place(100000.0);
    ASSERT_TRUE(m.add());
    EXPECT_EQ(m.hz(1), -200000.0);
    EXPECT_EQ(m.delta_hz(1), -300000.0);
    EXPECT_EQ(m.delta_db(1), -6.0);
    for (int i = 0; i < 5; ++i)
        m.add();
    EXPECT_EQ(m.count(), ui_spectrum_markers_t::MOST);

    // Band power of 21 kHz around +100 kHz: the 21 lines summed as power, written out here.
    m.clear();
    m.peak_search();
    m.set_band_width(21000.0);
    double main = 0, lower = 0, upper = 0;
    for (int k = 0; k < hz.size(); ++k) {
        const double p = std::pow(10.0, db[k] / 10.0);
        if (std::fabs(hz[k] - 100000.0) <= 10500.0)
            main += p;
        if (std::fabs(hz[k] - 79000.0) <= 10500.0)
            lower += p;
        if (std::fabs(hz[k] - 121000.0) <= 10500.0)
            upper += p;
    }
    EXPECT_NEAR(m.band_power_db(), 10 * std::log10(main), 1e-9);
    EXPECT_NEAR(m.acr_lower_dbc(), 10 * std::log10(lower / main), 1e-9);
    EXPECT_NEAR(m.acr_upper_dbc(), 10 * std::log10(upper / main), 1e-9);
    const QStringList text = m.readouts();
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[0].contains("M1 100 kHz 0.00 dB")) << text[0].toStdString();
    EXPECT_TRUE(text[1].startsWith("Band 21 kHz: ")) << text[1].toStdString();

    // An empty chart: nothing happens, nothing breaks.
    ui_spectrum_markers_t none;
    EXPECT_FALSE(none.peak_search());
    EXPECT_FALSE(none.place(0.0));
    EXPECT_FALSE(none.step(1));
    EXPECT_TRUE(std::isnan(none.band_power_db()));
    EXPECT_TRUE(none.readouts().isEmpty());
}

TEST(spectrum_markers, placed_by_click_and_keys_on_the_real_view)
{
    ui_fft_spectrum_view_t view;
    view.resize(900, 400);
    view.show();
    QApplication::processEvents();
    // A click on an empty chart does nothing.
    ui_vchart_view_box_t* vb = view.plot_widget()->plot_item()->get_view_box();
    QTest::mouseClick(vb, Qt::LeftButton, {}, vb->rect().center());
    EXPECT_EQ(view.markers().count(), 0);

    lib_iq_data_arr_t spectrum(1000, lib_cplx_t(1e-4, 0));  // -80 dB against the tone
    spectrum[600] = lib_cplx_t(1.0, 0);
    view.show_spectrum(spectrum, 1e6);
    QApplication::processEvents();
    const double tone = ui_fft_spectrum_view_t::bin_frequency(600, 1000, 1e6);
    const QPoint at = vb->mapper().to_pixel(tone, 0).toPoint();
    QTest::mouseClick(vb, Qt::LeftButton, {}, at + QPoint(1, 40));
    ASSERT_EQ(view.markers().count(), 1);
    EXPECT_NEAR(view.markers().hz(0), tone, 2000.0);  // within the pixel's lines
    view.setFocus();
    const int line = view.markers().line(0);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.markers().line(0), line + 1);
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view.markers().line(0), line - 9);
    menu_action(view, "Peak Search")->trigger();
    EXPECT_EQ(view.markers().line(0), 600);
    EXPECT_NEAR(view.markers().db(0), 0.0, 1e-9);
    // The value under the mouse is read out.
    QTest::mouseMove(vb, at + QPoint(0, 20));
    EXPECT_TRUE(view.overlay()->cursor_text().contains("Hz, ")) << view.overlay()->cursor_text().toStdString();
    // A marker is dragged along the trace, and the drag does not pan the chart.
    const auto range = vb->range();
    const QPoint tip = vb->mapper().to_pixel(view.markers().hz(0), view.markers().db(0)).toPoint() + QPoint(0, -6);
    ASSERT_EQ(view.marker_at(tip), 0);
    const double target = ui_fft_spectrum_view_t::bin_frequency(300, 1000, 1e6);
    const QPoint to(vb->mapper().to_pixel(target, 0).toPoint().x(), tip.y() + 30);
    QTest::mousePress(vb, Qt::LeftButton, {}, tip);
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vb, &move);
    QTest::mouseRelease(vb, Qt::LeftButton, {}, to);
    EXPECT_NEAR(view.markers().hz(0), target, 2000.0);
    EXPECT_EQ(vb->range(), range);
    EXPECT_EQ(view.marker_at(QPoint(2, 2)), -1);
    menu_action(view, "Clear Markers")->trigger();
    EXPECT_EQ(view.markers().count(), 0);
}
