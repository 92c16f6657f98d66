/*
 * Checks the chart from its plain arithmetic up to the shown widget. The static functions for
 * automatic ranges and curve reduction are held against tables or a slower recomputation; the
 * other tests feed a curve, then read back the view box's range, the axes' ticks and labels, or
 * the curve's path. Data given to the curve sets the view box's range while that is automatic, and
 * the axes take their ticks from the range. Random input uses fixed seeds, so a failure repeats.
 * Widgets are created throughout, so a QApplication must exist before the tests run.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <random>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "ui_iq_waveform_view.h"
#include "ui_vchart_axis_item.h"
#include "ui_vchart_curve_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_view_box.h"

namespace {

// A shown chart with one curve in it, the starting point of the tests that need real sizes. The
// fixed 600 x 400 keeps pixel positions and tick counts the same from run to run on one setup.
struct chart_t {
    ui_vchart_plot_widget_t widget;
    ui_vchart_curve_item_t* curve = new ui_vchart_curve_item_t;
    chart_t()
    {
        widget.resize(600, 400);
        widget.plot_item()->add_item(curve);
        widget.show();
        // Runs the pending show and layout events, so that the view box and axes have their sizes
        // before a test uses pixels or tick counts.
        QApplication::processEvents();
    }
    ui_vchart_view_box_t* vb() const { return widget.plot_item()->get_view_box(); }
};

// Gives i * scale for n samples, so ramp(101) ends at 100. With scale 1 the values are the sample
// indices, which the test of curves without x relies on.
QVector<double> ramp(int n, double scale = 1.0)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = i * scale;
    return v;
}

}  // namespace

TEST(vchart_view_box, range_setting_and_signals)
{
    ui_vchart_view_box_t vb;
    QSignalSpy x_spy(&vb, &ui_vchart_view_box_t::sig_x_range_changed);
    // The result tells whether the range was accepted, not whether it changed: the repeated call
    // succeeds too, yet sends no second signal.
    EXPECT_TRUE(vb.set_x_range(1, 2));
    EXPECT_TRUE(vb.set_x_range(1, 2));
    EXPECT_EQ(x_spy.count(), 1);
    // Being finite is not enough: the largest double is refused along with infinity and NaN. A
    // refused call leaves the old range in place, as x_min shows.
    EXPECT_FALSE(vb.set_x_range(-INFINITY, 2));
    EXPECT_FALSE(vb.set_y_range(0, NAN));
    EXPECT_FALSE(vb.set_y_range(0, 1.7976931348623157e308));
    EXPECT_EQ(vb.range().x_min, 1.0);

    // A manual range ends automatic ranging for its own direction only, and that switch is what
    // the single status signal reports.
    QSignalSpy status(&vb, &ui_vchart_view_box_t::sig_status_changed);
    EXPECT_TRUE(vb.auto_range_x());
    EXPECT_TRUE(vb.set_x_range_manually(3, 4));
    EXPECT_FALSE(vb.auto_range_x());
    EXPECT_TRUE(vb.auto_range_y());
    EXPECT_EQ(status.count(), 1);
}

TEST(vchart_view_box, auto_range_margins_and_whole_number_widening)
{
    chart_t chart;
    chart.curve->update_data({0, 1, 2}, {-1, 0, 1});
    // x fits the data exactly, while y gets a tenth of its span on both sides: 0.2 for the span of
    // 2.
    EXPECT_EQ(chart.vb()->range().x_min, 0.0);
    EXPECT_EQ(chart.vb()->range().x_max, 2.0);
    EXPECT_NEAR(chart.vb()->range().y_min, -1.2, 1e-12);
    EXPECT_NEAR(chart.vb()->range().y_max, 1.2, 1e-12);

    // The rule itself, as a table of (data bounds, tick count) -> range.
    struct row { double lo, hi; int ticks; double want_lo, want_hi; };
    // Once the data span exceeds the tick count, the low end is rounded down and the high end
    // follows from ticks - 1 whole-number steps, not from the margin. For 0.5..20.5 with 5 ticks
    // the margins give -1.5..22.5, but the result is -2..22.
    const row rows[] = {
        {-1, 1, 8, -1.2, 1.2},              // span within the tick count: plain 10 % margins
        {0, 8, 8, -0.8, 8.8},               // span equal to the count: still plain
        {-100, 0, 8, -110, -110 + 7 * 18},  // step ceil(120 / 7) = 18 from floor(-110)
        {0.5, 20.5, 5, -2, -2 + 4 * 6},     // floor(-1.5) = -2, step ceil(24 / 4) = 6
        {3, 3, 8, 2.7, 3.3},                // a flat trace: 10 % around its level
        {0, 0, 8, -1, 1},                   // flat at zero: one either side
        {-50, 50, 1, -60, 60},              // a single tick: no widening
        {-50, 50, 0, -60, 60},              // no axis
    };
    for (const row& r : rows) {
        const auto [lo, hi] = ui_vchart_view_box_t::y_auto_range(r.lo, r.hi, r.ticks);
        EXPECT_NEAR(lo, r.want_lo, 1e-12) << r.lo << " " << r.hi << " " << r.ticks;
        EXPECT_NEAR(hi, r.want_hi, 1e-12) << r.lo << " " << r.hi << " " << r.ticks;
    }
    // The chart applies it with its left axis's tick count.
    const int n = chart.widget.plot_item()->get_axis(Qt::LeftEdge)->tick_count();
    // The tick count depends on the axis's height, so the expected range is computed from the
    // count just read instead of being written out.
    chart.curve->update_data({0, 1}, {-100, 0});
    const auto want = ui_vchart_view_box_t::y_auto_range(-100, 0, n);
    EXPECT_EQ(chart.vb()->range().y_min, want.first);
    EXPECT_EQ(chart.vb()->range().y_max, want.second);

    // Mismatched arrays are refused; the old data stays.
    chart.curve->update_data({1, 2, 3, 4, 5}, {1, 2, 3, 4});
    EXPECT_EQ(chart.curve->x_data().size(), 2);
    // Two empty arrays match in length, so unlike the pair above they are accepted, and they clear
    // the curve.
    chart.curve->update_data({}, {});
    EXPECT_TRUE(chart.curve->is_empty());
}

TEST(vchart_view_box, wheel_zooms_about_the_cursor_and_pan_respects_mouse_flags)
{
    chart_t chart;
    chart.curve->update_data(ramp(101), ramp(101));
    ui_vchart_view_box_t* vb = chart.vb();
    // Gives both directions a known span of 100, from which the halving and doubling below are
    // measured.
    vb->set_range_manually(0, 100, 0, 100);
    const QPointF middle(vb->width() / 2.0, vb->height() / 2.0);
    // The data point under the cursor is noted before the zoom; it must still be under the same
    // pixel afterwards.
    const QPointF centre = vb->mapper().to_data(middle);
    // An angle of 120 is one wheel notch. Forward halves both spans, 100 to 50, and the notch back
    // doubles them, so the two cancel out.
    QWheelEvent forward(middle, vb->mapToGlobal(middle.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(vb, &forward);
    EXPECT_NEAR(vb->range().x_max - vb->range().x_min, 50, 1e-9);
    EXPECT_NEAR(vb->range().y_max - vb->range().y_min, 50, 1e-9);
    const QPointF after = vb->mapper().to_data(middle);
    EXPECT_NEAR(after.x(), centre.x(), 1e-9);
    EXPECT_NEAR(after.y(), centre.y(), 1e-9);
    QWheelEvent back(middle, vb->mapToGlobal(middle.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(vb, &back);
    EXPECT_NEAR(vb->range().x_max - vb->range().x_min, 100, 1e-9);

    vb->set_range_manually(0, 100, 0, 100);
    // The drag below goes 100 px left and 100 px up; with the mouse switched off for y, only x may
    // follow it.
    vb->set_mouse_enabled_y(false);
    QTest::mousePress(vb, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    // A move event has no button of its own, hence NoButton, but it must list the left button as
    // held to count as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vb, &move);
    QTest::mouseRelease(vb, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_GT(vb->range().x_min, 0.0);  // dragged left: the data moves left, the view right
    EXPECT_EQ(vb->range().y_min, 0.0);
    EXPECT_EQ(vb->range().y_max, 100.0);

    // A double click returns to the automatic range, so x starts at the first sample again after
    // the drag had moved it.
    QTest::mouseDClick(vb, Qt::LeftButton);
    EXPECT_TRUE(vb->auto_range_x());
    EXPECT_EQ(vb->range().x_min, 0.0);
}

TEST(vchart_view_box, zooming_in_stops_where_labels_would_repeat)
{
    chart_t chart;
    chart.curve->update_data({1e6, 1e6 + 100}, {0, 1});
    // Unchecked, 200 halvings would shrink the span of 100 to about 6e-59, far below what doubles
    // near 1e6 can tell apart, so the box has to stop on the way.
    for (int i = 0; i < 200; ++i)
        chart.vb()->zoom_about(QPointF(1e6 + 50, 0.5), 0.5, 0.5);
    const auto& r = chart.vb()->range();
    EXPECT_GE(r.x_max - r.x_min, 1e-10 * 1e6 / 2);  // stopped, not at a vanishing span
    EXPECT_GT(r.y_max - r.y_min, 0.0);
    // The set drops repeated labels, so it matches the list in size only if no two ticks read the
    // same.
    for (Qt::Edge edge : {Qt::BottomEdge, Qt::LeftEdge}) {
        const QStringList labels = chart.widget.plot_item()->get_axis(edge)->tick_labels();
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size()) << labels.join(" ").toStdString();
    }
    // The limit depends on how large the bounds are, not on the span alone: 2e-9 around zero is
    // allowed, while the wider 1e-6 at one million is not.
    EXPECT_TRUE(ui_vchart_view_box_t::can_zoom_to(-1e-9, 1e-9));
    EXPECT_FALSE(ui_vchart_view_box_t::can_zoom_to(1e6, 1e6 + 1e-6));
}

TEST(vchart_view_box, linked_boxes_share_x_only)
{
    ui_vchart_view_box_t a, b;
    // The links run in both directions, so a change to either box moves the other, and the
    // exchange must come to rest instead of echoing between them.
    a.link_view(&b, ui_vchart_view_box_t::LINK_X);
    b.link_view(&a, ui_vchart_view_box_t::LINK_X);
    // Gives b a y range of its own first, so that a's 0..1 would show up in b if the link carried
    // y as well.
    b.set_y_range(-5, 5);
    a.set_range_manually(10, 20, 0, 1);
    EXPECT_EQ(b.range().x_min, 10.0);
    EXPECT_EQ(b.range().x_max, 20.0);
    EXPECT_EQ(b.range().y_min, -5.0);
    b.set_x_range_manually(30, 40);
    EXPECT_EQ(a.range().x_min, 30.0);
    EXPECT_EQ(a.range().y_max, 1.0);
}

TEST(vchart_axis, tick_count_and_labels)
{
    ui_vchart_view_box_t vb;
    ui_vchart_axis_item_t left(Qt::LeftEdge);
    left.set_view_box(&vb);
    left.setFixedHeight(100);
    EXPECT_EQ(left.tick_count(), 8);  // 8 x 12 px fit in 100 px, 9 do not
    // Less than the 12 px of one label leaves no tick at all; y_auto_range accepts this count of 0
    // and then skips the widening.
    left.setFixedHeight(10);
    EXPECT_EQ(left.tick_count(), 0);

    ui_vchart_axis_item_t bottom(Qt::BottomEdge);
    bottom.set_view_box(&vb);
    // Eleven ticks cut 0..2e6 into ten steps of 0.2 M. The y range of -0.002..0.002 is for the
    // left axis, checked further down.
    vb.set_range(0, 2e6, -0.002, 0.002);
    EXPECT_EQ(bottom.tick_count(), 11);
    // Round steps, one prefix for the axis, the same decimals on every tick, zero as "0".
    EXPECT_EQ(bottom.tick_labels(), QStringList({"0", "0.2 M", "0.4 M", "0.6 M", "0.8 M", "1.0 M", "1.2 M", "1.4 M",
                                                 "1.6 M", "1.8 M", "2.0 M"}));
    left.setFixedHeight(60);  // room for 5 ticks: -2, -1, 0, 1, 2 m
    EXPECT_EQ(left.tick_labels(), QStringList({"-2 m", "-1 m", "0", "1 m", "2 m"}));

    ui_vchart_plot_item_t plot;
    ui_vchart_axis_item_t* before = plot.get_axis(Qt::TopEdge);
    // An axis built for the left edge does not fit the top slot: the call is refused and the
    // former axis stays.
    plot.set_axis(Qt::TopEdge, new ui_vchart_axis_item_t(Qt::LeftEdge, nullptr, &plot));
    EXPECT_EQ(plot.get_axis(Qt::TopEdge), before);
}

TEST(vchart_curve, reduction_keeps_column_extremes)
{
    const int n = 200000, columns = 500;
    QVector<double> x = ramp(n), y(n);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // A spike of 3 every 977 samples stands clear of the noise in -1..1. A column covers about 400
    // samples, so the spikes land at changing places in their columns, and one that was skipped
    // would lower that column's maximum.
    for (int i = 0; i < n; ++i)
        y[i] = u(rng) + ((i % 977) == 0 ? 3.0 : 0.0);
    const auto points = ui_vchart_curve_item_t::reduce(x, y, 0, n - 1, columns);
    ASSERT_EQ(points.size(), 2u * columns);
    // The envelope: each sample belongs to the column whose centre is nearest; every
    // column's drawn pair must be the largest and smallest of its samples.
    const double step = (n - 1) / double(columns - 1);
    // Starting from the infinities lets the first sample of a column replace both values.
    std::vector<double> hi(columns, -INFINITY), lo(columns, INFINITY);
    for (int i = 0; i < n; ++i) {
        // Column centres lie 199999 / 499, about 400.8 samples, apart, starting at sample 0.
        // Adding 0.5 before the floor picks the nearest: sample 200 gives 0.999 and column 0,
        // sample 201 gives 1.0015 and column 1.
        const int k = std::min(columns - 1, static_cast<int>(std::floor(x[i] / step + 0.5)));
        hi[k] = std::max(hi[k], y[i]);
        lo[k] = std::min(lo[k], y[i]);
    }
    for (int k = 0; k < columns; ++k) {
        // Which of a column's two points comes first is left open, so the larger and the smaller
        // are compared. The comparisons are exact, as the drawn values must be actual samples.
        ASSERT_EQ(points[2 * k].x(), k * step) << k;
        ASSERT_EQ(std::max(points[2 * k].y(), points[2 * k + 1].y()), hi[k]) << k;
        ASSERT_EQ(std::min(points[2 * k].y(), points[2 * k + 1].y()), lo[k]) << k;
    }

    // The view 10.5..19.5 takes in one sample beyond each edge, 10 and 20, so the line reaches the
    // borders; 10 through 20 makes 11 points.
    const auto zoomed = ui_vchart_curve_item_t::reduce(ramp(100), ramp(100), 10.5, 19.5, 500);
    ASSERT_FALSE(zoomed.empty());
    EXPECT_EQ(zoomed.front().x(), 10.0);
    EXPECT_EQ(zoomed.back().x(), 20.0);
    EXPECT_EQ(zoomed.size(), 11u);  // fewer points than columns: all kept unchanged

    EXPECT_TRUE(ui_vchart_curve_item_t::reduce({}, {}, 0, 1, 500).empty());
}

TEST(vchart_log_axis, decades_map_evenly_and_fit_the_positive_data)
{
    // Mapper: a range of decades, values in.
    ui_vchart_mapper_t map({0, 1, -2, 2}, 100, 400);
    // Only y is logarithmic. Its range -2..2 counts decades over 400 px, 100 px each with the
    // highest on top, so 100 lies at 0, 1 at 200 and 0.01 at 400.
    map.set_log(false, true);
    EXPECT_DOUBLE_EQ(map.y_to_pixel(100.0), 0.0);
    EXPECT_DOUBLE_EQ(map.y_to_pixel(1.0), 200.0);
    EXPECT_DOUBLE_EQ(map.y_to_pixel(0.01), 400.0);
    EXPECT_GT(map.y_to_pixel(0.0), 1e4);  // no value: far below the axis
    EXPECT_GT(map.y_to_pixel(-3.0), 1e4);
    // Both calls undo the mapping of pixel 100: to_data gives the value 10, to_range the decade 1.
    EXPECT_NEAR(map.to_data({0, 100}).y(), 10.0, 1e-12);
    EXPECT_DOUBLE_EQ(map.to_range({0, 100}).y(), 1.0);

    // Bounds widen to whole decades: 3e-5 has the logarithm -4.52, so the range starts at -5. A
    // low bound of zero has no logarithm, so 0..50 keeps only the top decade, 1..2, and with
    // nothing positive the range is 0..1.
    struct row_t {
        double lo, hi, want_lo, want_hi;
    } rows[] = {
        {3e-5, 100, -5, 2}, {0.5, 0.5, -1, 0}, {0, 50, 1, 2}, {-4, 0, 0, 1}, {1, 1000, 0, 3},
    };
    for (const auto& r : rows) {
        const auto [lo, hi] = ui_vchart_view_box_t::log_auto_range(r.lo, r.hi);
        EXPECT_EQ(lo, r.want_lo) << r.lo << ".." << r.hi;
        EXPECT_EQ(hi, r.want_hi) << r.lo << ".." << r.hi;
    }

    chart_t c;
    // Set before the data arrives, so the automatic range below already comes out in decades.
    c.vb()->set_log_mode(Qt::Vertical, true);
    c.curve->update_data({0, 1, 2}, {100, 1, 3e-5});
    EXPECT_EQ(c.vb()->range().y_min, -5.0);
    EXPECT_EQ(c.vb()->range().y_max, 2.0);
    ui_vchart_axis_item_t* left = c.widget.plot_item()->get_axis(Qt::LeftEdge);
    EXPECT_TRUE(left->is_log());
    EXPECT_FALSE(c.widget.plot_item()->get_axis(Qt::BottomEdge)->is_log());
    EXPECT_EQ(left->tick_labels(),
              QStringList({"1e-05", "0.0001", "0.001", "0.01", "0.1", "1", "10", "100"}));
    // The curve's vertices land on the decades' pixels.
    const QPainterPath path = c.curve->path_for(c.vb()->range(), 600, 700, false, true);
    // Seven decades, -5..2, over 700 px make 100 px each: 100 lies on top, 1 two decades lower at
    // 200, and 3e-5 at about 652.
    EXPECT_DOUBLE_EQ(path.elementAt(0).y, 0.0);
    EXPECT_DOUBLE_EQ(path.elementAt(1).y, 200.0);
    EXPECT_NEAR(path.elementAt(2).y, 700.0 - 100.0 * (std::log10(3e-5) + 5), 1e-9);
    // Zooming works in decades: halving about 1 (decade 0) gives -2.5..1.
    c.vb()->zoom_about({1, 0}, 1.0, 0.5);
    EXPECT_DOUBLE_EQ(c.vb()->range().y_min, -2.5);
    EXPECT_DOUBLE_EQ(c.vb()->range().y_max, 1.0);
    // Ticks sit on the whole decades inside the range: -2.5..1 holds -2, -1, 0 and 1.
    EXPECT_EQ(left->tick_values(), QVector<double>({0.01, 0.1, 1, 10}));
}

// Reduction through levels gives the very points of the plain scan, for views over all or
// part of the data at several widths.
TEST(vchart_curve, reduction_through_levels_equals_the_plain_scan)
{
    std::mt19937 rng(9);
    std::normal_distribution<double> g;
    const int n = 200000;
    QVector<double> x = ramp(n, 0.5), y(n);
    for (double& v : y)
        v = g(rng);
    const lib_minmax_levels_t levels(y.constData(), static_cast<size_t>(n));
    // x runs from 0 to 99999.5 in steps of 0.5. The views take all of it, all of it in a single
    // column, a slice with far fewer samples than columns, and ranges that reach past the left or
    // the right end.
    struct view_t {
        double lo, hi, width;
    } views[] = {{0, 99999.5, 600}, {0, 99999.5, 1}, {1234.25, 1300, 800}, {-50, 20000, 333}, {90000, 120000, 1024}};
    for (const auto& v : views) {
        const auto plain = ui_vchart_curve_item_t::reduce(x, y, v.lo, v.hi, v.width);
        // The levels are the only difference between the two calls, and the points are compared
        // without tolerance.
        const auto fast = ui_vchart_curve_item_t::reduce(x, y, v.lo, v.hi, v.width, &levels);
        EXPECT_EQ(fast, plain) << v.lo << ".." << v.hi << " width " << v.width;
    }
    chart_t c;
    c.curve->update_data(x, y, std::make_shared<const lib_minmax_levels_t>(levels));
    // The rectangle's y grows downward, so its top holds the smallest sample and its bottom the
    // largest.
    const QRectF b = c.curve->data_bounds();
    EXPECT_EQ(b.top(), *std::min_element(y.begin(), y.end()));
    EXPECT_EQ(b.bottom(), *std::max_element(y.begin(), y.end()));
    EXPECT_EQ(b.right(), x.back());
    c.curve->update_data(x, y);  // plain data forgets the levels
    EXPECT_EQ(c.curve->levels(), nullptr);
}

// A curve without x runs over the sample index: the very points and path of one whose x
// array holds 0, 1, 2, ..., with and without levels, over whole, partial, fractional,
// outside and one-point views, and the same bounds.
TEST(vchart_curve, no_x_is_the_sample_index)
{
    std::mt19937 rng(4);
    std::normal_distribution<double> g;
    // Among these, 7..7 has no width, 2.5..3.5 holds only sample 3, and -9..-1 ends before the
    // data begins.
    struct view_t {
        double lo, hi, width;
    } views[] = {{0, 99999, 600},  {-0.5, 99999.5, 1}, {1234.25, 1300.75, 800}, {7, 7, 300},
                 {-50, 20000, 333}, {90000, 120000, 1024}, {2.5, 3.5, 100},  {-9, -1, 50}};
    // With 1, 2 or 5 samples, views such as 7..7 lie wholly past the data; 100000 samples put many
    // into each column of the widest views.
    for (int n : {1, 2, 5, 100000}) {
        QVector<double> y(n);
        for (double& v : y)
            v = g(rng);
        const QVector<double> x = ramp(n);
        const lib_minmax_levels_t levels(y.constData(), static_cast<size_t>(n));
        for (const auto& v : views) {
            EXPECT_EQ(ui_vchart_curve_item_t::reduce({}, y, v.lo, v.hi, v.width),
                      ui_vchart_curve_item_t::reduce(x, y, v.lo, v.hi, v.width))
                << n << ": " << v.lo << ".." << v.hi;
            EXPECT_EQ(ui_vchart_curve_item_t::reduce({}, y, v.lo, v.hi, v.width, &levels),
                      ui_vchart_curve_item_t::reduce(x, y, v.lo, v.hi, v.width, &levels))
                << n << ": " << v.lo << ".." << v.hi;
        }
        for (bool reduced : {true, false}) {
            // Both charts get the same y and the same reduction setting, so a difference can only
            // come from the x array or, later, the levels.
            chart_t with, without;
            for (chart_t* c : {&with, &without})
                c->curve->set_reduce_enabled(reduced);
            with.curve->update_data(x, y, std::make_shared<const lib_minmax_levels_t>(levels));
            without.curve->update_data({}, y, std::make_shared<const lib_minmax_levels_t>(levels));
            EXPECT_EQ(without.curve->data_bounds(), with.curve->data_bounds()) << n;
            // Drops the levels from this chart alone. The paths below therefore compare a curve
            // with neither x nor levels against one that has both.
            without.curve->update_data({}, y);
            EXPECT_EQ(without.curve->data_bounds(), with.curve->data_bounds()) << n;
            // Samples alone make a curve non-empty; the missing x array does not count.
            EXPECT_FALSE(without.curve->is_empty());
            for (const auto& v : views) {
                const ui_vchart_range_t range{v.lo, v.hi, -4, 4};
                EXPECT_EQ(without.curve->path_for(range, v.width, 300), with.curve->path_for(range, v.width, 300))
                    << n << (reduced ? " reduced " : " plain ") << v.lo << ".." << v.hi;
            }
        }
    }
}

// Shows the view at several sizes and compares the rectangles its axes report: each label must lie
// inside its axis, clear of the title and clear of the other labels.
TEST(vchart_axis, labels_never_overlap_run_over_the_title_or_leave_the_axis)
{
    // The I and Q charts at the window's usual size and smaller, with a flat trace (its
    // labels are long) and an ordinary one.
    struct row {
        QSize size;
        double level;  // a flat trace at this level, or a sine when 0
    };
    const row rows[] = {{{1100, 300}, 0.0}, {{1100, 160}, 0.0}, {{600, 120}, 0.0}, {{1100, 300}, 1e-7},
                        {{400, 200}, 123456.789}};
    for (const row& r : rows) {
        SCOPED_TRACE(QString("%1x%2 level %3").arg(r.size.width()).arg(r.size.height()).arg(r.level).toStdString());
        ui_iq_waveform_view_t view;
        view.resize(r.size);
        view.show();
        lib_iq_data_arr_t samples(4000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = r.level != 0.0 ? lib_cplx_t(r.level, r.level) : std::polar(1.0, 0.0031 * i * i);
        view.show_samples(samples);
        // Lets pending layout and repaint work finish before the rectangles are read.
        QCoreApplication::processEvents();
        for (ui_vchart_plot_widget_t* plot : {view.i_plot(), view.q_plot()})
            for (Qt::Edge edge : {Qt::LeftEdge, Qt::BottomEdge}) {
                ui_vchart_axis_item_t* axis = plot->plot_item()->get_axis(edge);
                const auto placed = axis->label_rects();
                const QRect title = axis->title_rect();
                for (int i = 0; i < placed.size(); ++i) {
                    EXPECT_TRUE(axis->rect().contains(placed[i].first)) << placed[i].second.toStdString();
                    EXPECT_FALSE(title.isValid() && title.intersects(placed[i].first)) << placed[i].second.toStdString();
                    // Comparing only with earlier labels covers each pair once and never a label
                    // with itself.
                    for (int j = 0; j < i; ++j)
                        EXPECT_FALSE(placed[i].first.intersects(placed[j].first))
                            << placed[i].second.toStdString() << " over " << placed[j].second.toStdString();
                }
                if (edge == Qt::LeftEdge && r.size.height() >= 160) {
                    // An axis that placed no labels would pass every check above, so the left one
                    // must show at least two. The 120 px view is exempt, as it may lack the room.
                    EXPECT_GE(placed.size(), 2) << axis->tick_labels().join(" | ").toStdString() << " range "
                                                << axis->view_box()->range().y_min << " "
                                                << axis->view_box()->range().y_max;  // room: some show
                }
            }
    }
}
