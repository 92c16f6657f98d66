#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "ui_vchart_axis_item.h"
#include "ui_vchart_curve_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_view_box.h"

namespace {

struct chart_t {
    ui_vchart_plot_widget_t widget;
    ui_vchart_curve_item_t* curve = new ui_vchart_curve_item_t;
    chart_t()
    {
        widget.resize(600, 400);
        widget.plot_item()->add_item(curve);
        widget.show();
        QApplication::processEvents();
    }
    ui_vchart_view_box_t* vb() const { return widget.plot_item()->get_view_box(); }
};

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
    EXPECT_TRUE(vb.set_x_range(1, 2));
    EXPECT_TRUE(vb.set_x_range(1, 2));
    EXPECT_EQ(x_spy.count(), 1);
    EXPECT_FALSE(vb.set_x_range(-INFINITY, 2));
    EXPECT_FALSE(vb.set_y_range(0, NAN));
    EXPECT_FALSE(vb.set_y_range(0, 1.7976931348623157e308));
    EXPECT_EQ(vb.range().x_min, 1.0);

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
    EXPECT_EQ(chart.vb()->range().x_min, 0.0);
    EXPECT_EQ(chart.vb()->range().x_max, 2.0);
    EXPECT_NEAR(chart.vb()->range().y_min, -1.2, 1e-12);
    EXPECT_NEAR(chart.vb()->range().y_max, 1.2, 1e-12);

    // A span larger than the left axis's tick count is widened so ticks fall on integers.
    const int n = chart.widget.plot_item()->get_axis(Qt::LeftEdge)->tick_count();
    ASSERT_GT(n, 1);
    chart.curve->update_data({0, 1}, {-100, 0});
    const double step = std::ceil(1.2 * 100 / (n - 1));
    EXPECT_EQ(chart.vb()->range().y_min, std::floor(-110.0));
    EXPECT_EQ(chart.vb()->range().y_max, std::floor(-110.0) + (n - 1) * step);

    // Mismatched arrays are refused; the old data stays.
    chart.curve->update_data({1, 2, 3, 4, 5}, {1, 2, 3, 4});
    EXPECT_EQ(chart.curve->x_data().size(), 2);
    chart.curve->update_data({}, {});
    EXPECT_TRUE(chart.curve->is_empty());
}

TEST(vchart_view_box, wheel_zooms_about_the_cursor_and_pan_respects_mouse_flags)
{
    chart_t chart;
    chart.curve->update_data(ramp(101), ramp(101));
    ui_vchart_view_box_t* vb = chart.vb();
    vb->set_range_manually(0, 100, 0, 100);
    const QPointF middle(vb->width() / 2.0, vb->height() / 2.0);
    const QPointF centre = vb->mapper().to_data(middle);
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
    vb->set_mouse_enabled_y(false);
    QTest::mousePress(vb, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vb, &move);
    QTest::mouseRelease(vb, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_GT(vb->range().x_min, 0.0);  // dragged left: the data moves left, the view right
    EXPECT_EQ(vb->range().y_min, 0.0);
    EXPECT_EQ(vb->range().y_max, 100.0);

    QTest::mouseDClick(vb, Qt::LeftButton);
    EXPECT_TRUE(vb->auto_range_x());
    EXPECT_EQ(vb->range().x_min, 0.0);
}

TEST(vchart_view_box, linked_boxes_share_x_only)
{
    ui_vchart_view_box_t a, b;
    a.link_view(&b, ui_vchart_view_box_t::LINK_X);
    b.link_view(&a, ui_vchart_view_box_t::LINK_X);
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
    left.setFixedHeight(10);
    EXPECT_EQ(left.tick_count(), 0);

    ui_vchart_axis_item_t bottom(Qt::BottomEdge);
    bottom.set_view_box(&vb);
    vb.set_range(0, 2e6, -0.002, 0.002);
    EXPECT_EQ(bottom.tick_count(), 11);
    const QStringList x = bottom.tick_labels();
    EXPECT_EQ(x.front(), "0");
    EXPECT_EQ(x.at(1), "200 k");
    EXPECT_EQ(x.back(), "2 M");
    left.setFixedHeight(60);  // 5 ticks: -2, -1, 0, 1, 2 m
    const QStringList y = left.tick_labels();
    ASSERT_EQ(y.size(), 5);
    EXPECT_EQ(y.front(), "-2.000 m");
    EXPECT_EQ(y.at(2), "0.000 m");
    EXPECT_EQ(y.back(), "2.000 m");

    ui_vchart_plot_item_t plot;
    ui_vchart_axis_item_t* before = plot.get_axis(Qt::TopEdge);
    plot.set_axis(Qt::TopEdge, new ui_vchart_axis_item_t(Qt::LeftEdge, nullptr, &plot));
    EXPECT_EQ(plot.get_axis(Qt::TopEdge), before);
}

TEST(vchart_curve, reduction_keeps_column_extremes)
{
    const int n = 1000000;
    QVector<double> x = ramp(n), y(n);
    for (int i = 0; i < n; ++i)
        y[i] = std::sin(i * 0.001) + ((i % 977) == 0 ? 3.0 : 0.0);
    const auto points = ui_vchart_curve_item_t::reduce(x, y, 0, n - 1, 500);
    ASSERT_EQ(points.size(), 1000u);
    // Recompute each column's extremes independently.
    const double step = (n - 1) / 499.0;
    int i = 0;
    for (int k = 0; k < 500; ++k) {
        const double centre = k * step;
        double hi = -INFINITY, lo = INFINITY;
        while (i < n && (x[i] < centre + step / 2 || k == 499)) {
            hi = std::max(hi, y[i]);
            lo = std::min(lo, y[i]);
            ++i;
        }
        ASSERT_EQ(points[2 * k].y(), hi) << k;
        ASSERT_EQ(points[2 * k + 1].y(), lo) << k;
        ASSERT_EQ(points[2 * k].x(), centre);
    }

    const auto zoomed = ui_vchart_curve_item_t::reduce(ramp(100), ramp(100), 10.5, 19.5, 500);
    ASSERT_FALSE(zoomed.empty());
    EXPECT_EQ(zoomed.front().x(), 10.0);
    EXPECT_EQ(zoomed.back().x(), 20.0);
    EXPECT_EQ(zoomed.size(), 11u);  // fewer points than columns: all kept unchanged

    EXPECT_TRUE(ui_vchart_curve_item_t::reduce({}, {}, 0, 1, 500).empty());
}
