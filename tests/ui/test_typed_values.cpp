// Every spin box of the panels: a typed value outside the range takes the nearest limit on
// Return, with all its digits (the toolkit's box dropped the last keystroke or went back).

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <cmath>
#include <functional>

#include "ui_data_source_box.h"
#include "ui_double_spin_box.h"
#include "ui_filter_box.h"
#include "ui_modulation_box.h"
#include "ui_multitone_info_view.h"
#include "ui_spin_box.h"
#include "ui_test_util.h"

namespace {

double value_of(QAbstractSpinBox* box)
{
    if (auto* d = qobject_cast<QDoubleSpinBox*>(box))
        return d->value();
    return static_cast<QSpinBox*>(box)->value();
}

double limit_of(QAbstractSpinBox* box, bool upper)
{
    if (auto* d = qobject_cast<QDoubleSpinBox*>(box))
        return upper ? d->maximum() : d->minimum();
    auto* s = static_cast<QSpinBox*>(box);
    return upper ? s->maximum() : s->minimum();
}

// The smallest step the box can show: a limit between two shown values lands on one of them.
double shown_step(QAbstractSpinBox* box)
{
    auto* d = qobject_cast<QDoubleSpinBox*>(box);
    return d != nullptr ? std::pow(10.0, -d->decimals()) : 0.0;
}

}  // namespace

TEST(typed_values, outside_the_range_take_the_nearest_limit_in_every_box)
{
    vm_fixture_t fx;
    ui_data_source_box_t source;
    ui_filter_box_t filter;
    ui_modulation_box_t modulation;
    for (QWidget* w : std::initializer_list<QWidget*>{&source, &filter, &modulation})
        w->show();

    // The three boxes named in the report first, with the values a user typed.
    type_into(source.symbol_length_box(), "150000");
    EXPECT_EQ(fx.vm->m_symbolLength.value, 100000u);
    type_into(source.symbol_rate_box(), "5000000000");
    EXPECT_EQ(static_cast<double>(fx.vm->m_symbolRate.value), source.symbol_rate_box()->maximum());
    type_into(source.symbol_rate_box(), "100");
    EXPECT_EQ(fx.vm->m_symbolRate.value, 250u);

    struct row {
        const char* name;
        std::function<QAbstractSpinBox*()> box;
        std::function<void()> show;  // what makes the box editable
    };
    const auto fsk = [&] { fx.vm->set_modulation_type(PLIB_MODULATOR_MFSK); };
    const auto tones = [&] {
        fx.vm->set_modulation_type(PLIB_MODULATOR_MULTITONE);
        fx.vm->set_multitone_notch_enable(true);
    };
    const auto plain = [&] { fx.vm->preset(); };
    const row rows[] = {
        {"symbol length", [&] { return source.symbol_length_box(); }, plain},
        {"symbol rate", [&] { return source.symbol_rate_box(); }, plain},
        {"filter alpha", [&] { return filter.alpha_box(); }, plain},
        {"filter length", [&] { return filter.length_box(); }, plain},
        {"oversampling", [&] { return filter.oversampling_box(); }, plain},
        {"FSK deviation", [&] { return modulation.fsk_deviation_box(); }, fsk},
        {"multitone sample rate", [&] { return modulation.multitone_view()->sample_rate_box(); }, tones},
        {"tone spacing", [&] { return modulation.multitone_view()->spacing_box(); }, tones},
        {"start frequency", [&] { return modulation.multitone_view()->start_box(); }, tones},
        {"stop frequency", [&] { return modulation.multitone_view()->stop_box(); }, tones},
        {"tone number", [&] { return modulation.multitone_view()->tone_number_box(); }, tones},
        {"notch start", [&] { return modulation.multitone_view()->notch_start_box(); }, tones},
        {"notch stop", [&] { return modulation.multitone_view()->notch_stop_box(); }, tones},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        r.show();
        QAbstractSpinBox* box = r.box();
        ASSERT_TRUE(box->isEnabled());
        const double high = limit_of(box, true), low = limit_of(box, false);
        type_into(box, QString::number(high * 10 + 7, 'f', 0));
        EXPECT_NEAR(value_of(box), limit_of(box, true), shown_step(box));
        EXPECT_EQ(limit_of(box, true), high);
        if (low > 1) {
            type_into(box, "1");
            EXPECT_NEAR(value_of(box), limit_of(box, false), shown_step(box));
        }
        // Focus leaving ends the edit the same way.
        box->setFocus();
        box->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(box, QString::number(high * 100, 'f', 0));
        box->clearFocus();
        // The model may then round it to its own grid (a tone frequency to a whole hertz).
        EXPECT_NEAR(value_of(box), limit_of(box, true), std::max(1.0, shown_step(box)));
    }
}
