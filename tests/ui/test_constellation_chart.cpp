/*
 * Checks the constellation chart from its plain geometry up to its behaviour under the mouse. The
 * static helpers for range, square area, ticks, hit test and labels are called with bare numbers.
 * The other checks use a shown chart: set_data passes points to the scatter and sets the view
 * box's range, and mouse events sent to the view box change the scatter's selection and hover. A
 * chart is sized and shown before pixel positions are read from it, since these depend on the
 * layout.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "ui_constellation_axis.h"
#include "ui_constellation_chart.h"
#include "ui_constellation_scatter.h"
#include "ui_constellation_vb.h"
#include "ui_vchart_plot_item.h"

namespace {

QStringList labels(const QVector<ui_constellation_axis_t::tick_t>& ticks)
{
    QStringList out;
    for (const auto& t : ticks)
        out << t.label;
    return out;
}

// A size in pixels keeps the metrics independent of the screen's resolution. Glyph widths still
// depend on the platform's font, so the spacing check below measures the labels instead of
// assuming a width.
QFontMetrics metrics()
{
    QFont font;
    font.setPixelSize(12);
    return QFontMetrics(font);
}

}  // namespace

TEST(constellation_chart, symmetric_range_and_square_plot)
{
    // The half range is 1.2 times the largest magnitude but never less than 1.2: 0.5 still gives
    // 1.2, and 3 gives 3.6.
    struct row { double m; double half; };
    const row rows[] = {{0, 1.2}, {0.5, 1.2}, {1, 1.2}, {2, 2.4}, {3, 3.6}};
    for (const row& r : rows)
        EXPECT_DOUBLE_EQ(ui_constellation_vb_t::symmetric_half_range(r.m), r.half) << r.m;
    EXPECT_EQ(ui_constellation_vb_t::square_of(QRect(0, 0, 400, 300)), QRect(50, 0, 300, 300));
    // The spare 401 - 300 = 101 pixels are halved to 50.5 and rounded up, so the square starts at
    // 51. In the case above, 400 - 300 = 100 halves evenly to 50.
    EXPECT_EQ(ui_constellation_vb_t::square_of(QRect(0, 0, 300, 401)), QRect(0, 51, 300, 300));

    ui_constellation_chart_t chart;
    chart.resize(500, 400);
    chart.show();
    QVector<double> x, y;
    // Eight points on the unit circle, 45 degrees apart: the largest coordinate is 1, which gives
    // the smallest range, 1.2.
    for (int k = 0; k < 8; ++k) {
        x << std::cos(k * M_PI / 4);
        y << std::sin(k * M_PI / 4);
    }
    chart.set_data(x, y, {});
    ui_constellation_vb_t* vb = chart.view_box();
    EXPECT_DOUBLE_EQ(vb->range().x_max, 1.2);
    EXPECT_DOUBLE_EQ(vb->range().y_min, -1.2);
    chart.set_data({2}, {0}, {});
    EXPECT_DOUBLE_EQ(vb->range().x_min, -2.4);
    EXPECT_DOUBLE_EQ(vb->range().y_max, 2.4);
    // One range serves both axes. The x of 3 sets y_max to 3 x 1.2 = 3.6 although y is only -0.5,
    // and the largest single coordinate counts, not the distance from the centre.
    chart.set_data({3}, {-0.5}, {});
    EXPECT_DOUBLE_EQ(vb->range().y_max, 3.6);

    const QRect v = vb->view_rect();
    EXPECT_EQ(v.width(), v.height());
    EXPECT_EQ(v.width(), std::min(vb->width(), vb->height()));
    chart.set_square_view(false);
    EXPECT_EQ(vb->view_rect(), vb->rect());
    chart.set_data({}, {}, {});  // no points: the ranges stay
    EXPECT_DOUBLE_EQ(vb->range().x_max, 3.6);
}

TEST(constellation_chart, axis_ticks)
{
    const QFontMetrics fm = metrics();
    EXPECT_EQ(labels(ui_constellation_axis_t::make_ticks(-1.2, 1.2, 0.5, true, 0, 400, fm)),
              (QStringList{"-1", "-0.5", "0", "0.5", "1"}));
    // Both ends are whole multiples of the step, 4 x 0.3 = 1.2. Binary rounding must neither drop
    // them nor show up in labels such as 0.9.
    EXPECT_EQ(labels(ui_constellation_axis_t::make_ticks(-1.2, 1.2, 0.3, true, 0, 600, fm)),
              (QStringList{"-1.2", "-0.9", "-0.6", "-0.3", "0", "0.3", "0.6", "0.9", "1.2"}));
    // Little room: the step grows by whole multiples of the tick step.
    const auto narrow = ui_constellation_axis_t::make_ticks(-1.2, 1.2, 0.5, true, 0, 100, fm);
    // 2.4 units on 100 pixels leave about 21 pixels for a step of 0.5, too few for the labels. The
    // doubled step has about 42.
    EXPECT_EQ(labels(narrow), (QStringList{"-1", "0", "1"}));
    // Room for one label or none: only 0.
    EXPECT_EQ(labels(ui_constellation_axis_t::make_ticks(-1.2, 1.2, 0.5, true, 0, 20, fm)), QStringList{"0"});
    EXPECT_EQ(labels(ui_constellation_axis_t::make_ticks(-1.2, 1.2, 0.5, false, 0, 10, fm)), QStringList{"0"});
    // Vertical axes: value grows upwards, so -1 sits at the bottom.
    const auto vertical = ui_constellation_axis_t::make_ticks(-1.2, 1.2, 0.5, false, 0, 240, fm);
    ASSERT_FALSE(vertical.isEmpty());
    EXPECT_EQ(vertical.first().label, "-1");
    // Positions are pixels counted from the top, so the lowest value has the largest one.
    EXPECT_GT(vertical.first().position, vertical.last().position);
    // Neighbouring labels keep at least 4 pixels apart.
    for (int i = 1; i < narrow.size(); ++i)
        EXPECT_GE(narrow[i].position - narrow[i - 1].position,
                  (fm.horizontalAdvance(narrow[i].label) + fm.horizontalAdvance(narrow[i - 1].label)) / 2 + 4);
}

TEST(constellation_chart, hit_rule_selection_and_hover)
{
    const std::vector<QPointF> points = {{100, 100}, {102, 100}, {200, 50}};
    struct row { int mx, my, want; };
    const row rows[] = {
        {100, 100, 0}, {104, 100, 0},  // on and 4 px beside: hit
        {103, 103, 1},                 // 3 + 3 = 6 from 0, 1 + 3 = 4 from 1
        {97, 97, -1},                  // 3 + 3 > 4
        {101, 100, 0},                 // overlapping markers: the lower index
        {200, 54, 2}, {0, 0, -1},
    };
    // The distance is |dx| + |dy|, and exactly 4 still hits. The first point within reach wins,
    // not the nearest: (104, 100) is 4 away from point 0 and 2 away from point 1, yet gives 0.
    for (const row& r : rows)
        EXPECT_EQ(ui_constellation_scatter_t::hit(points, r.mx, r.my, 4), r.want) << r.mx << "," << r.my;

    ui_constellation_chart_t chart;
    chart.resize(400, 400);
    chart.show();
    chart.set_data({-1, 1}, {0, 0}, {});
    ui_constellation_scatter_t* scatter = chart.get_scatter();
    QSignalSpy selected(scatter, &ui_constellation_scatter_t::sig_point_selected);
    QWidget* vb = chart.view_box();
    // The target is read from the scatter, so the test does not depend on the margins the layout
    // leaves around the plot.
    const QPoint p1 = scatter->pixel_points()[1].toPoint();
    QTest::mousePress(vb, Qt::LeftButton, Qt::NoModifier, p1);
    EXPECT_EQ(scatter->selected_index(), 1);
    QTest::mousePress(vb, Qt::LeftButton, Qt::NoModifier, p1);  // the same point: nothing new
    ASSERT_EQ(selected.count(), 1);
    // Both points lie at half height, far from this corner. A press on empty space clears the
    // selection and reports it as index -1.
    QTest::mousePress(vb, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.last().at(0).toInt(), -1);

    QSignalSpy hovered(scatter, &ui_constellation_scatter_t::sig_point_hovered);
    QMouseEvent move(QEvent::MouseMove, scatter->pixel_points()[0], Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vb, &move);
    EXPECT_EQ(scatter->hovered_index(), 0);
    EXPECT_EQ(scatter->selected_index(), -1);  // hovering never selects
    EXPECT_EQ(hovered.count(), 1);
    // The mark goes with the mouse, and with the points it was on.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(vb, &leave);
    EXPECT_EQ(scatter->hovered_index(), -1);
    QApplication::sendEvent(vb, &move);
    ASSERT_EQ(scatter->hovered_index(), 0);
    // Point 0 keeps its coordinates in the new data, yet the hover mark goes: an index is not
    // carried over from one set of points to another.
    chart.set_data({-1, 1, 0}, {0, 0, 1}, {});
    EXPECT_EQ(scatter->hovered_index(), -1);
}

TEST(constellation_chart, a_label_at_the_top_edge_goes_below_its_point)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    const QRect inside = ui_constellation_scatter_t::label_rect(QPointF(50, 60), 4, fm, "A");
    // The marker reaches 4 pixels up from its centre, so the label has to end at 60 - 4 = 56 or
    // higher.
    EXPECT_LE(inside.bottom(), 56);  // above the point
    EXPECT_GE(inside.top(), 0);
    // Above this point only 5 - 4 = 1 pixel is left, too little for the text. The label therefore
    // starts below the marker, at 5 + 4 = 9 or lower.
    const QRect top = ui_constellation_scatter_t::label_rect(QPointF(50, 5), 4, fm, "A");
    EXPECT_GE(top.top(), 9);  // below the point, not cut off by the edge
}

TEST(constellation_chart, labels_are_drawn_only_where_they_all_fit)
{
    EXPECT_TRUE(ui_constellation_scatter_t::labels_fit({}));
    // A rectangle 10 wide from 0 covers pixels 0 to 9, so one that starts at 10 touches it without
    // overlapping.
    EXPECT_TRUE(ui_constellation_scatter_t::labels_fit({QRect(0, 0, 10, 10), QRect(10, 0, 10, 10), QRect(0, 10, 10, 10)}));
    // The first and the third rectangle overlap while the second lies apart, so comparing only
    // neighbours in the list would miss it.
    EXPECT_FALSE(ui_constellation_scatter_t::labels_fit({QRect(30, 0, 10, 10), QRect(0, 0, 10, 10), QRect(35, 5, 10, 10)}));
    // A 32 x 32 grid: crowded in a panel-sized chart, apart in a large one.
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    // The pitch is the distance between grid points in pixels. At 8 the rows are closer than
    // 12-pixel text is high; at 40 even the widest labels, three digits up to 3FF for 1023, stay
    // apart.
    for (const auto& [pitch, fits] : {std::pair{8.0, false}, std::pair{40.0, true}}) {
        std::vector<QRect> rects;
        for (int i = 0; i < 32; ++i)
            for (int q = 0; q < 32; ++q)
                rects.push_back(ui_constellation_scatter_t::label_rect(QPointF(20 + i * pitch, 20 + q * pitch), 2, fm,
                                                                       ui_constellation_scatter_t::symbol_label(uint32_t(i * 32 + q))));
        EXPECT_EQ(ui_constellation_scatter_t::labels_fit(rects), fits) << pitch;
    }
}

TEST(constellation_chart, labels_and_the_viewer_window)
{
    // Labels are upper-case hexadecimal without prefix or leading zeros.
    EXPECT_EQ(ui_constellation_scatter_t::symbol_label(10), "A");
    EXPECT_EQ(ui_constellation_scatter_t::symbol_label(0), "0");
    EXPECT_EQ(ui_constellation_scatter_t::symbol_label(255), "FF");

    ui_constellation_chart_t chart;
    chart.resize(300, 300);
    chart.show();
    chart.set_data({-1, 0, 1}, {0, 1, 0}, {5, 6, 7});
    chart.set_show_symbol(true);
    // The chart hands out no pointer to its viewer, so the windows are counted among the
    // application's top-level widgets. The title tells them apart, and hidden ones do not count.
    auto viewers = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w->windowTitle() == "Constellation Viewer";
        return n;
    };
    QTest::mouseDClick(chart.view_box(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(viewers(), 0);  // viewer off

    chart.set_viewer_enabled(true);
    QTest::mouseDClick(chart.view_box(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Stops the test unless there is exactly one viewer, so the search below is sure to set the
    // pointer that is used afterwards.
    ASSERT_EQ(viewers(), 1);
    QWidget* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Constellation Viewer")
            viewer = w;
    EXPECT_EQ(viewer->size(), QSize(480, 480));
    auto* copy = viewer->findChild<ui_constellation_chart_t*>();
    ASSERT_NE(copy, nullptr);
    // The copy has its own viewer switched off, so a double click inside the viewer does not open
    // another.
    EXPECT_FALSE(copy->viewer_enabled());
    EXPECT_EQ(copy->get_scatter()->x_data(), (QVector<double>{-1, 0, 1}));
    EXPECT_EQ(copy->get_scatter()->symbols(), (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_TRUE(copy->get_scatter()->show_symbol());
    chart.set_data({2}, {2}, {});  // a snapshot: the viewer keeps its points
    EXPECT_EQ(copy->get_scatter()->x_data().size(), 3);
    // Closed so that no visible viewer is left over for a later count of the top-level widgets.
    viewer->close();
}
