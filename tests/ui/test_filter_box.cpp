/*
 * Checks the filter panel against the shared model in both directions: widgets are typed into or
 * clicked and the model is read, or the model is set and the widgets are read. The impairments
 * window, the CCDF view and the signal figures text are covered where they show the same values. A
 * new model fixture starts each test, and steps within a test build on the ones before, so their
 * order matters. Several cases enter a value the model refuses or limits, then check both what it
 * kept and what the user sees.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedLayout>
#include <QTest>

#include "ui_ccdf_view.h"
#include "ui_vchart_curve_item.h"
#include "ui_check_box.h"
#include "ui_combo_box.h"
#include "ui_dialog_impairments.h"
#include "ui_line_edit.h"
#include "ui_double_spin_box.h"
#include "ui_filter_box.h"
#include "ui_signal_figures_view.h"
#include "ui_label.h"
#include "ui_spin_box.h"
#include "ui_test_util.h"

TEST(filter_box, rows_follow_the_filter_type)
{
    // `choice` is what the user picks and `shown` what the selector reads afterwards; they differ
    // when the model refuses the pick. A null tip means the tooltip is not checked.
    struct row { const char* choice; const char* shown; bool alpha_row; bool length_row; const char* caption; const char* tip; };
    const row rows[] = {
        {"None", "None", false, false, "Filter Alpha:", nullptr},
        {"Gaussian", "Gaussian", true, true, "Filter BT:", "0.1 ~ 5"},
        {"Raised Cosine", "Raised Cosine", true, true, "Filter Alpha:", "0.01 ~ 1"},
        {"Half Sine", "Root Cosine", true, true, "Filter Alpha:", "0.01 ~ 1"},  // refused for 16QAM
    };
    for (const row& r : rows) {
        // Adds the choice to a failure message, which otherwise would not tell which row of the
        // table failed.
        SCOPED_TRACE(r.choice);
        // A new fixture for each row keeps one filter type's settings from leaking into the next.
        vm_fixture_t fx;
        ui_filter_box_t box;
        // isVisible() is false for a widget whose window was never shown, so the row checks need
        // this.
        box.show();
        choose(box.type_selector(), r.choice);
        EXPECT_EQ(box.type_selector()->currentText(), r.shown);
        EXPECT_EQ(box.alpha_box()->isVisible(), r.alpha_row);
        EXPECT_EQ(box.alpha_caption()->isVisible(), r.alpha_row);
        EXPECT_EQ(box.length_box()->isVisible(), r.length_row);
        EXPECT_TRUE(box.oversampling_box()->isVisible());
        EXPECT_EQ(box.alpha_caption()->full_text(), r.caption);
        if (r.tip) {
            EXPECT_EQ(box.alpha_box()->toolTip(), r.tip);
        }
    }
}

TEST(filter_box, edits_and_the_model_rules)
{
    vm_fixture_t fx;
    ui_filter_box_t box;
    box.show();
    EXPECT_EQ(box.type_selector()->currentText(), "Root Cosine");
    EXPECT_EQ(box.alpha_box()->value(), 0.5);
    EXPECT_EQ(box.length_box()->value(), 32);
    EXPECT_EQ(box.length_box()->toolTip(), "1 ~ 512");
    EXPECT_EQ(box.oversampling_box()->toolTip(), "2 ~ 32");

    type_into(box.alpha_box(), "0.35");
    EXPECT_EQ(fx.vm->m_filterAlpha.value, 0.35);
    type_into(box.length_box(), "64");
    EXPECT_EQ(fx.vm->m_filterLength.value, 64u);
    // One step from the starting ratio of 2 gives 4, but typing is not bound to the step: the 3
    // below is taken as it is.
    step_up(box.oversampling_box());  // steps of 2
    EXPECT_EQ(fx.vm->m_oversampling.value, 4u);
    type_into(box.oversampling_box(), "3");
    EXPECT_EQ(fx.vm->m_oversampling.value, 3u);

    // OQPSK: the odd ratio is made even, a typed odd one is refused, Half Sine raises it to 8.
    fx.vm->set_apsk_qam_modulation(PLIB_CONST_OQPSK);
    // The 3 typed above goes up to the next even number.
    EXPECT_EQ(box.oversampling_box()->value(), 4);
    type_into(box.oversampling_box(), "5");
    // The refused 5 must leave the model at 4, and the box must fall back to it instead of keeping
    // the typed number.
    EXPECT_EQ(fx.vm->m_oversampling.value, 4u);
    EXPECT_EQ(box.oversampling_box()->value(), 4);
    choose(box.type_selector(), "Half Sine");
    // The lower limit itself moves from 2 to 8, which carries the current 4 up with it.
    EXPECT_EQ(box.oversampling_box()->minimum(), 8);
    EXPECT_EQ(box.oversampling_box()->value(), 8);
    EXPECT_EQ(box.oversampling_box()->toolTip(), "8 ~ 32");
    // Half Sine is accepted under OQPSK, unlike under 16QAM, and it has no alpha to set.
    EXPECT_FALSE(box.alpha_box()->isVisible());

    // MSK: any choice comes back as Gaussian.
    fx.vm->set_modulation_type(PLIB_MODULATOR_MFSK);
    fx.vm->set_mfsk_modulation(PLIB_CONST_MSK);
    choose(box.type_selector(), "Raised Cosine");
    EXPECT_EQ(box.type_selector()->currentText(), "Gaussian");
    EXPECT_EQ(box.alpha_caption()->full_text(), "Filter BT:");

    // A shorter waveform lowers the length, and the panel shows it.
    fx.vm->set_symbol_length(100);
    // The expected value is the model's own length capped at 100, so this holds whether or not the
    // length had to come down. The next check pins the new upper limit, down from 512.
    EXPECT_EQ(box.length_box()->value(), std::min(100, static_cast<int>(fx.vm->m_filterLength.value)));
    EXPECT_EQ(box.length_box()->maximum(), 100);

    fx.vm->set_modulation_type(PLIB_MODULATOR_MULTITONE);
    // Multitone has its own page in the stack, in place of the filter rows.
    EXPECT_EQ(box.pages()->currentIndex(), 1);
}

TEST(filter_box, impairments_switch_and_window)
{
    vm_fixture_t fx;
    ui_filter_box_t box;
    box.show();
    // Cleared first, so that finding it set below can only be the work of the click.
    fx.vm->set_blink(false);
    click_check(box.impairments_switch());
    EXPECT_TRUE(fx.vm->m_impairmentsEnable);
    EXPECT_TRUE(fx.vm->m_blinkState);  // a changed impairment pulses Update

    box.show_impairments();
    ui_dialog_impairments_t* d = box.impairments_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // The window's master switch and the panel's switch show the same model flag, so it is already
    // on when the window opens.
    EXPECT_TRUE(d->master()->isChecked());
    click_check(d->noise());
    EXPECT_TRUE(fx.vm->m_noiseEnable);
    type_into(d->noise_level(), "250");  // beyond the range: the nearest limit
    EXPECT_EQ(fx.vm->m_noiseLevel.value, 200);
    type_into(d->frequency_offset(), "1000");
    // The model keeps the 1000 Hz that was asked for. Only the applied offset is rounded to whole
    // cycles: 1000 / 1953.125 = 0.512, which rounds to one cycle.
    EXPECT_EQ(fx.vm->m_frequencyOffset.value, 1000);
    // 2 MS/s over 1 024 samples: whole cycles every 1 953.125 Hz.
    EXPECT_TRUE(d->applied_offset()->full_text().startsWith("1953.125 Hz")) << d->applied_offset()->full_text().toStdString();

    // Kept to prove that a refused entry leaves the old profile untouched.
    const QString profile = fx.vm->m_phaseNoiseProfile;
    d->profile()->setFocus();
    d->profile()->selectAll();
    QTest::keyClicks(d->profile(), "10:-80;5:-90");  // falling offsets: refused, with the reason
    QTest::keyClick(d->profile(), Qt::Key_Enter);
    EXPECT_EQ(fx.vm->m_phaseNoiseProfile, profile);
    EXPECT_TRUE(d->refusal()->isVisible());
    EXPECT_EQ(d->refusal()->text(), "Phase noise profile \"10:-80;5:-90\" not taken: offsets must be positive and rising.");
    d->seed()->setFocus();
    d->seed()->selectAll();
    QTest::keyClicks(d->seed(), "99999999999999999999");  // past 64 bits
    QTest::keyClick(d->seed(), Qt::Key_Enter);
    EXPECT_TRUE(d->refusal()->text().startsWith("Random seed 99999999999999999999 not taken")) << d->refusal()->text().toStdString();
    d->seed()->selectAll();
    QTest::keyClicks(d->seed(), "18446744073709551615");
    QTest::keyClick(d->seed(), Qt::Key_Enter);
    // The largest value 64 bits can hold, 2^64 - 1, is still taken, and taking it clears the
    // refusal left by the entry before.
    EXPECT_EQ(fx.vm->m_randomSeed, 18446744073709551615ULL);
    EXPECT_FALSE(d->refusal()->isVisible());
    // The frequency offset stays strictly inside half the sample rate: one cycle short.
    type_into(d->frequency_offset(), "1e6");
    // Half of 2 MS/s is 1 MHz, or 512 cycles over the 1024 samples. The limit is 511 cycles:
    // 1000000 - 1953.125 = 998046.875 Hz.
    EXPECT_EQ(fx.vm->m_frequencyOffset.value, 1e6 - 2e6 / 1024);
    EXPECT_LT(fx.vm->applied_frequency_offset(), 1e6);
    type_into(d->frequency_offset(), "-1M");
    // The M suffix is read as a million, and the negative side has the same limit.
    EXPECT_EQ(fx.vm->m_frequencyOffset.value, -(1e6 - 2e6 / 1024));

    fx.vm->set_i_offset(10);
    // An offset of 10 % is a ratio of 0.1, and 20 * log10(0.1) = -20 dB.
    EXPECT_EQ(d->leakage()->full_text(), "-20.00 dBc");
    fx.vm->set_modulation_type(PLIB_MODULATOR_MULTITONE);  // the switch stays in reach
    EXPECT_TRUE(box.impairments_switch()->isVisible());
    fx.vm->preset();
    // One preset must clear both switches, the panel's and the one in the window that is still
    // open.
    EXPECT_FALSE(box.impairments_switch()->isChecked());
    EXPECT_FALSE(d->master()->isChecked());
}

TEST(filter_box, crest_reduction_row_and_both_ccdf_curves)
{
    vm_fixture_t fx;
    ui_filter_box_t box;
    // Built before compute_now() so that it receives the results; it never has to be shown for its
    // curves to be read.
    ui_ccdf_view_t ccdf;
    box.show();
    fx.vm->set_apsk_qam_modulation(PLIB_CONST_64QAM);
    EXPECT_FALSE(box.crest_target_box()->isEnabled());
    click_check(box.crest_switch());
    EXPECT_TRUE(fx.vm->m_crestReductionEnable);
    EXPECT_TRUE(box.crest_target_box()->isEnabled());
    type_into(box.crest_target_box(), "25");  // beyond the box: its limit
    EXPECT_EQ(fx.vm->m_crestTarget.value, 20.0);
    type_into(box.crest_target_box(), "5");
    EXPECT_EQ(fx.vm->m_crestTarget.value, 5.0);
    EXPECT_TRUE(box.crest_achieved()->full_text().isEmpty());  // nothing computed yet

    fx.vm->compute_now();
    // This refers into the model and is not a copy, so a later compute_now() changes what it
    // reads.
    const lib_crest_result_t& c = fx.vm->m_signalFigures.impairments.crest;
    ASSERT_TRUE(c.applied);
    const QString shown = box.crest_achieved()->full_text();
    // The text begins with the crest factor before clipping and ends with the one reached, both to
    // two decimals.
    EXPECT_TRUE(shown.startsWith(QString::number(c.unclipped_crest_db, 'f', 2) + " ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QString::number(c.crest_db, 'f', 2) + " dB")) << shown.toStdString();
    EXPECT_EQ(size_t(ccdf.unclipped()->y_data().size()), c.unclipped_ccdf_pct.size());
    // The x values are levels and the last one is the highest, so the unclipped curve has to reach
    // further right than the clipped one.
    EXPECT_GT(ccdf.unclipped()->x_data().back(), ccdf.curve()->x_data().back());  // the peaks came down

    fx.vm->set_crest_target(19);  // already met: the arrow says so, one curve only
    fx.vm->compute_now();
    EXPECT_TRUE(box.crest_achieved()->full_text().endsWith("met"));
    // With nothing clipped the two curves would be the same, so the second is left empty.
    EXPECT_TRUE(ccdf.unclipped()->y_data().isEmpty());
    fx.vm->set_modulation_type(PLIB_MODULATOR_MULTITONE);
    EXPECT_FALSE(box.crest_switch()->isEnabled());
    fx.vm->preset();
    EXPECT_FALSE(box.crest_switch()->isChecked());
}

TEST(filter_box, an_unreachable_crest_target_and_no_minus_zero)
{
    vm_fixture_t fx;
    fx.vm->set_crest_reduction_enable(true);
    fx.vm->set_crest_target(1.8);
    // The result is filled in by hand, with no calculation, so the exact numbers in the text can
    // be chosen. achieved_text() needs only the model, not a panel.
    fx.vm->m_signalFigures.valid = true;
    lib_crest_result_t& c = fx.vm->m_signalFigures.impairments.crest;
    c.applied = true;
    c.target_db = 1.8;
    c.unclipped_crest_db = 6.0;
    c.crest_db = 2.61;
    // 2.61 dB misses the target of 1.80 by 0.81 dB, which is reported. The 1.81 dB below misses by
    // 0.01, which counts as met.
    EXPECT_EQ(ui_filter_box_t::achieved_text(*fx.vm), QString::fromUtf8("6.00 \u2192 2.61 dB, target not reached (1.80 dB)"));
    c.crest_db = 1.81;  // within the rounds' few hundredths: met
    EXPECT_EQ(ui_filter_box_t::achieved_text(*fx.vm), QString::fromUtf8("6.00 \u2192 1.81 dB"));

    lib_signal_figures_t f;
    f.valid = true;
    // These small negative values round to zero at two decimals, where plain formatting would
    // print "-0.00".
    f.crest_db = -0.001;
    f.fit.valid = true;
    f.fit.quadrature_skew_deg = -0.0004;
    f.fit.i_offset_pct = -0.001;
    const QString text = ui_signal_figures_view_t::figures_text(f);
    EXPECT_FALSE(text.contains("-0.00")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("0.00\u00b0"))) << text.toStdString();

    // The phase jitter: a dash before an Update measured it, a word where no figure means anything.
    lib_impairments_result_t r;
    EXPECT_EQ(ui_dialog_impairments_t::jitter_text(r, true), QString::fromUtf8("\u2013"));
    r.applied = true;
    r.phase_jitter_deg = 1.2345;
    EXPECT_EQ(ui_dialog_impairments_t::jitter_text(r, true), QString::fromUtf8("1.234 \u00b0"));
    // The second argument decides too: when it is false the text is a dash, even though r holds a
    // measured figure.
    EXPECT_EQ(ui_dialog_impairments_t::jitter_text(r, false), QString::fromUtf8("\u2013"));
    // A jitter of billions of degrees says nothing about a phase, so words replace the number.
    r.phase_jitter_deg = 8136056051.223;
    EXPECT_TRUE(ui_dialog_impairments_t::jitter_text(r, true).contains("no meaningful figure"));

    // The Impairments window closes from its own button.
    ui_dialog_impairments_t dialog;
    dialog.show();
    // The button is found by its object name, so renaming it breaks this lookup but not its
    // caption.
    auto* close = dialog.findChild<QPushButton*>("ImpairmentsClose");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}
