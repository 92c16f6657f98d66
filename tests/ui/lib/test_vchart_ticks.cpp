#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui_vchart_ticks.h"

// The chooser against ranges the charts meet: a spectrum's ±fs/2 less a line, levels in dB,
// a zoom far from zero, tiny and huge values, and ranges with no room.
TEST(vchart_ticks, round_steps_one_prefix_and_zero_as_zero)
{
    struct row {
        double lo, hi;
        int most;
        bool plain;
        QStringList labels;
    };
    const row rows[] = {
        {-1e6, 1e6 - 976.5625, 11, false,
         {"-1.0 M", "-0.8 M", "-0.6 M", "-0.4 M", "-0.2 M", "0", "0.2 M", "0.4 M", "0.6 M", "0.8 M"}},
        {-110.0, 2.0, 9, true, {"-100", "-80", "-60", "-40", "-20", "0"}},
        {-0.5, 0.5, 5, true, {"-0.4", "-0.2", "0", "0.2", "0.4"}},  // the finest step that fits: 0.2
        {0.0, 2e6, 11, false, {"0", "0.2 M", "0.4 M", "0.6 M", "0.8 M", "1.0 M", "1.2 M", "1.4 M", "1.6 M", "1.8 M", "2.0 M"}},
        {1e9, 1e9 + 1000, 6, false, {"1.0000000 G", "1.0000002 G", "1.0000004 G", "1.0000006 G", "1.0000008 G", "1.0000010 G"}},
        {-3e-6, -1e-6, 3, false, {"-3 \u03bc", "-2 \u03bc", "-1 \u03bc"}},
        {0.1, 0.9, 11, false, {"100 m", "200 m", "300 m", "400 m", "500 m", "600 m", "700 m", "800 m", "900 m"}},
        {5.0, 5.0, 11, false, {"5"}},
    };
    for (const row& r : rows) {
        const ui_vchart_ticks_t t = ui_vchart_ticks_t::choose(r.lo, r.hi, r.most);
        EXPECT_EQ(t.labels(r.plain), r.labels) << r.lo << " " << r.hi;
    }
}

TEST(vchart_ticks, every_tick_is_a_whole_round_step_inside_the_range)
{
    // Spans over 24 decades, offsets on both sides of zero, both orders, every tick count.
    for (double span = 1e-12; span < 1e12; span *= 3.7)
        for (double offset : {-7.3, 0.0, 0.41, 1e3})
            for (int most = 1; most <= 12; ++most) {
                const double lo = offset * span - span / 3, hi = lo + span;
                const ui_vchart_ticks_t t = ui_vchart_ticks_t::choose(hi, lo, most);
                // At most as many as asked, but two at least: a round step may give one, and the
                // next finer one a few more than asked.
                if (most >= 2) {
                    ASSERT_GE(t.values().size(), 2) << span << " " << offset << " " << most;
                }
                ASSERT_LE(t.values().size(), std::max(most, 5));
                const double m = t.step() / std::pow(10.0, std::floor(std::log10(t.step()) + 1e-9));
                EXPECT_TRUE(std::fabs(m - 1) < 1e-9 || std::fabs(m - 2) < 1e-9 || std::fabs(m - 5) < 1e-9) << m;
                for (double v : t.values()) {
                    EXPECT_GE(v, lo - span * 1e-9);
                    EXPECT_LE(v, hi + span * 1e-9);
                    EXPECT_NEAR(v / t.step(), std::round(v / t.step()), 1e-6);
                }
                QStringList labels = t.labels(false);
                EXPECT_EQ(labels.removeDuplicates(), 0) << "labels alike";
                for (const QString& l : labels)
                    EXPECT_FALSE(l.startsWith("-0") && l.section(' ', 0, 0).toDouble() == 0.0) << l.toStdString();
            }
    // No range, no room: no ticks, never a crash.
    EXPECT_TRUE(ui_vchart_ticks_t::choose(0, std::numeric_limits<double>::quiet_NaN(), 11).values().isEmpty());
    EXPECT_TRUE(ui_vchart_ticks_t::choose(0, std::numeric_limits<double>::infinity(), 11).values().isEmpty());
    EXPECT_TRUE(ui_vchart_ticks_t::choose(0, 1, 0).values().isEmpty());
}
