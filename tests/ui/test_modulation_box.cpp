/*
 * Drives the modulation panel by mouse, keyboard and direct model writes, and checks that panel
 * and model stay in step both ways. Clicks and typed text go through the widgets and are read back
 * from the model, while values set on the model, as a recalled file would set them, are read back
 * from the widgets. Each test makes its model fixture before the box, so the box is destroyed
 * first. The box must be shown before visibility is checked, since Qt reports a child of a hidden
 * window as not visible.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include <QButtonGroup>
#include <QFormLayout>
#include <QStackedLayout>
#include <QStandardItemModel>

#include "ui_check_box.h"
#include "ui_combo_box.h"
#include "ui_combo_widget.h"
#include "ui_constellation_chart.h"
#include "ui_constellation_info_view.h"
#include "ui_constellation_scatter.h"
#include "ui_double_spin_box.h"
#include "ui_editor_hooks.h"
#include "ui_line_edit.h"
#include "ui_mfsk_info_view.h"
#include "ui_modulation_box.h"
#include "ui_multitone_info_view.h"
#include "ui_spin_box.h"
#include "ui_test_util.h"

namespace {

// The button id is also the value the model stores as its modulation type, so one number serves
// for the click and for the check after it.
void click_family(ui_modulation_box_t& box, int id)
{
    QTest::mouseClick(box.family_buttons()->button(id), Qt::LeftButton);
}

// Entries come back in the order shown, so a caller can check the order and the neighbours as well
// as the presence of a name.
QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

}  // namespace

TEST(modulation_box, family_pages_and_selectors)
{
    vm_fixture_t fx;
    ui_modulation_box_t box;
    box.resize(600, 260);
    box.show();
    QComboBox* apsk = box.apsk_qam_selector()->combo_box();
    EXPECT_EQ(apsk->currentText(), "16QAM");
    EXPECT_EQ(items(apsk).indexOf("OQPSK") + 1, items(apsk).indexOf("QPSK"));
    // findText matches whole entries by default, so 4QAM is not found inside 64QAM, which the
    // selector does offer.
    for (const char* hidden : {"16PSK", "D16PSK", "4QAM"})
        EXPECT_EQ(apsk->findText(hidden), -1) << hidden;
    EXPECT_EQ(items(box.mfsk_selector()->combo_box()), (QStringList{"2FSK", "4FSK", "8FSK", "16FSK", "MSK"}));

    choose(apsk, "8PSK");
    EXPECT_EQ(fx.vm->m_selectedApskQamModulation, PLIB_CONST_8PSK);
    click_check(box.gray_box());
    EXPECT_TRUE(fx.vm->m_grayEnable);

    // One family and what its click must bring up: the page index in the info views, the page
    // index in the option pages, and which of the two selectors stays enabled.
    struct row { int family; int info; int option; bool apsk_on; bool mfsk_on; };
    // Family 0 comes last, so its pages and selector are checked after a real switch back from
    // another family. Multitone, family 2, uses neither selector.
    const row rows[] = {{1, 1, 1, false, true}, {2, 2, 2, false, false}, {0, 0, 0, true, false}};
    for (const row& r : rows) {
        click_family(box, r.family);
        EXPECT_EQ(fx.vm->m_modulationType, r.family);
        EXPECT_EQ(box.info_views()->currentIndex(), r.info) << r.family;
        EXPECT_EQ(box.option_pages()->currentIndex(), r.option) << r.family;
        EXPECT_EQ(box.apsk_qam_selector()->isEnabled(), r.apsk_on) << r.family;
        EXPECT_EQ(box.mfsk_selector()->isEnabled(), r.mfsk_on) << r.family;
    }

    // MSK: no deviation page, no tone table, and the filter becomes Gaussian.
    click_family(box, PLIB_MODULATOR_MFSK);
    choose(box.mfsk_selector()->combo_box(), "MSK");
    // MSK sits in the same selector as the other FSK types but has option page 4 of its own, where
    // 4FSK below goes back to page 1.
    EXPECT_EQ(box.option_pages()->currentIndex(), 4);
    EXPECT_FALSE(box.mfsk_view()->isVisible());
    // Nobody touched the filter here: choosing MSK changes it in the model as a side effect.
    EXPECT_EQ(fx.vm->m_filterType, PLIB_FILTER_GAUSSIAN);
    choose(box.mfsk_selector()->combo_box(), "4FSK");
    EXPECT_EQ(box.option_pages()->currentIndex(), 1);
    EXPECT_TRUE(box.mfsk_view()->isVisible());

    // A type the selector does not offer (from a recalled file) is named, not another one.
    click_family(box, PLIB_MODULATOR_APSK_QAM);
    // Set on the model, because the selector has no such entry to choose, as the search for hidden
    // names above showed.
    fx.vm->set_apsk_qam_modulation(PLIB_CONST_16PSK);
    EXPECT_EQ(apsk->currentText(), "16PSK");
    // The text alone could be right over the wrong type, so the constellation id stored with the
    // entry is checked too.
    EXPECT_EQ(apsk->currentData().toInt(), PLIB_CONST_16PSK);
}

TEST(modulation_box, show_symbol_follows_the_model)
{
    vm_fixture_t fx;
    ui_modulation_box_t box;
    box.show();
    // The run ends on true, so the click that follows has to turn the symbols off. A box left
    // unchecked by a missed update would be turned on by that click, and the model would stay
    // true.
    for (bool show : {true, false, true}) {
        fx.vm->set_show_constellation_symbol(show);  // as a recalled file sets it
        EXPECT_EQ(box.show_symbol_box()->isChecked(), show);
    }
    // The first click after that changes it.
    box.show_symbol_box()->click();
    EXPECT_FALSE(fx.vm->m_showConstellationSymbol);
}

TEST(modulation_box, fsk_deviation_and_tone_table)
{
    vm_fixture_t fx;
    ui_modulation_box_t box;
    box.show();
    fx.vm->set_modulation_type(PLIB_MODULATOR_MFSK);
    fx.vm->set_mfsk_modulation(PLIB_CONST_4FSK);
    EXPECT_EQ(box.fsk_deviation_box()->maximum(), 1600000.0);
    EXPECT_EQ(box.fsk_deviation_box()->value(), 600000.0);
    type_into(box.fsk_deviation_box(), "300000");
    EXPECT_EQ(fx.vm->m_fskDeviation.value, 300000.0);

    // The lower half of the symbols counts up and the upper half counts down from the top: for 4
    // that is 0, 1, then 3, 2. No symbols give an empty order.
    EXPECT_EQ(ui_mfsk_info_view_t::symbol_order(4), (std::vector<uint32_t>{0, 1, 3, 2}));
    EXPECT_EQ(ui_mfsk_info_view_t::symbol_order(8), (std::vector<uint32_t>{0, 1, 2, 3, 7, 6, 5, 4}));
    EXPECT_TRUE(ui_mfsk_info_view_t::symbol_order(0).empty());

    // Each row: the symbol, offset x deviation in kHz, offset in per cent.
    fx.vm->set_fsk_deviation(600000);
    // The pointer is fetched once and used again after the switch to 16FSK, so the view has to
    // refill this model and not put another in its place.
    QStandardItemModel* model = box.mfsk_view()->model();
    // A missing row would make item() return null, so the test stops here before the loop reads
    // through it.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Freq Dev(kHz)");
    for (int row = 0; row < 4; ++row) {
        // Symbols are shown in hexadecimal. The offset is then looked up by symbol and not by row:
        // row 2 holds symbol 3.
        const uint32_t symbol = model->item(row, 0)->text().toUInt(nullptr, 16);
        const double offset = fx.vm->m_fskDevTable.at(symbol).real();
        // The deviation of 600000 Hz is 600 in the column's kHz, so an offset of 0.5 would read
        // 300 here and 50 in the per cent column.
        EXPECT_EQ(model->item(row, 1)->text(), QString::number(offset * 600, 'g', 6)) << row;
        EXPECT_EQ(model->item(row, 2)->text(), QString::number(offset * 100, 'g', 6)) << row;
    }
    fx.vm->set_mfsk_modulation(PLIB_CONST_16FSK);
    EXPECT_EQ(model->rowCount(), 16);
    EXPECT_EQ(model->item(15, 0)->text(), "8");  // 0..7 up, then F down to 8
    EXPECT_EQ(model->item(8, 0)->text(), "F");

    // 600 kHz tones at 1 MS/s alias, and the view says so.
    fx.vm->set_mfsk_modulation(PLIB_CONST_2FSK);
    fx.vm->set_oversampling(2);
    // Two samples for each of 500000 symbols make 1 MS/s, whose half, 500 kHz, lies below the 600
    // kHz tones.
    fx.vm->set_symbol_rate(500000);
    // The rate changes must leave the deviation as it was. Had it been pulled down to fit, there
    // would be nothing left to warn about.
    ASSERT_EQ(fx.vm->m_fskDeviation.value, 600000.0);
    EXPECT_TRUE(box.mfsk_view()->alias_warning()->isVisible());
    EXPECT_TRUE(box.mfsk_view()->alias_warning()->text().contains("600 kHz")) << box.mfsk_view()->alias_warning()->text().toStdString();
    fx.vm->set_oversampling(4);  // 4 MS/s: 600 kHz is well inside
    EXPECT_FALSE(box.mfsk_view()->alias_warning()->isVisible());
}

TEST(modulation_box, multitone_rows)
{
    vm_fixture_t fx;
    ui_modulation_box_t box;
    box.show();
    QTest::mouseClick(box.family_buttons()->button(PLIB_MODULATOR_MULTITONE), Qt::LeftButton);
    ui_multitone_info_view_t* view = box.multitone_view();
    EXPECT_EQ(view->sample_rate_box()->value(), 10.0);
    // The limits of 500 Hz and 4 GHz are shown in the field's unit, as 0.0005 and 4000.
    EXPECT_EQ(view->sample_rate_box()->toolTip(), QString("%1 ~ %2 MHz").arg(500 / 1e6).arg(4e9 / 1e6));
    type_into(view->sample_rate_box(), "20");
    // The field works in MHz and the model in Hz, so 20 is stored as 20000000.
    EXPECT_EQ(fx.vm->m_multitoneSampleRate.value, 20000000.0);

    // getWidgetPosition gives row -1 for a widget that is not in the form, so this tells a row
    // taken out of the layout from one that is merely hidden and still leaves a gap.
    auto row_of = [view](QWidget* field) {
        int row = -1;
        QFormLayout::ItemRole role;
        view->form()->getWidgetPosition(field, &row, &role);
        return row;
    };
    EXPECT_EQ(row_of(view->spacing_box()), 1);
    EXPECT_EQ(row_of(view->start_box()), -1);
    EXPECT_FALSE(view->start_box()->isVisible());
    choose(box.multitone_mode_selector()->combo_box(), "Band Mode");
    EXPECT_TRUE(fx.vm->m_multitoneMode);
    // Start and stop take over from row 1, where the spacing was, and the spacing leaves the form.
    EXPECT_EQ(row_of(view->start_box()), 1);
    EXPECT_EQ(row_of(view->stop_box()), 2);
    EXPECT_EQ(row_of(view->spacing_box()), -1);
    EXPECT_FALSE(view->spacing_box()->isVisible());
    EXPECT_TRUE(view->stop_box()->isVisible());
    type_into(view->start_box(), "3");
    EXPECT_EQ(fx.vm->m_multitoneStartFreq.value, 3e6);
    EXPECT_EQ(fx.vm->m_multitoneStopFreq.value, 3e6);  // dragged up with the start
    choose(box.multitone_mode_selector()->combo_box(), "Low Pass Mode");
    EXPECT_EQ(row_of(view->spacing_box()), 1);
    EXPECT_EQ(row_of(view->start_box()), -1);

    // Notch rows: hidden and not refreshed while the notch is off.
    fx.vm->set_multitone_notch_enable(false);
    EXPECT_FALSE(view->notch_start_box()->isVisible());
    // The model takes 1234 while the field keeps this older value. Turning the notch on must then
    // fetch the stored value, or the field would show a stale number.
    const double before = view->notch_stop_box()->value();
    fx.vm->set_multitone_notch_stop_freq(1234);
    EXPECT_EQ(view->notch_stop_box()->value(), before);
    click_check(box.notch_box());
    EXPECT_TRUE(fx.vm->m_multitoneNotchEnable);
    EXPECT_TRUE(view->notch_start_box()->isVisible());
    EXPECT_EQ(view->notch_stop_box()->value(), 1234.0);
    type_into(view->notch_start_box(), "1000");
    EXPECT_EQ(fx.vm->m_multitoneNotchStartFreq.value, 1000.0);
}

TEST(modulation_box, multitone_says_where_its_tones_are)
{
    vm_fixture_t fx;
    ui_modulation_box_t box;
    box.show();
    QTest::mouseClick(box.family_buttons()->button(PLIB_MODULATOR_MULTITONE), Qt::LeftButton);
    ui_multitone_info_view_t* view = box.multitone_view();
    // Spacing mode keeps the field as stored; the note gives the comb it makes.
    type_into(view->sample_rate_box(), "8.192");
    type_into(view->spacing_box(), "2");
    type_into(view->tone_number_box(), "10");
    // Ten tones 100 kHz apart, beginning at 100 kHz, end at 1 MHz on either side. The 2 typed is
    // thus the full width from -1 to +1 MHz, not the gap between neighbours.
    EXPECT_EQ(view->note()->text(), QString::fromUtf8("10 tones every 100 kHz: \u00b1100 kHz \u2026 \u00b11 MHz"));
    EXPECT_FALSE(view->warning()->isVisible());
    // Ten tones within 0.002 MHz of spacing fall on one line of the longest period.
    type_into(view->spacing_box(), "0.00002");
    EXPECT_TRUE(view->warning()->isVisible());
    EXPECT_TRUE(view->warning()->text().startsWith("10 tones fall on ")) << view->warning()->text().toStdString();

    // Filled by hand to test the wording without a signal. Three tones from 1250 to 3250 Hz lie
    // 1000 Hz apart, and 8192 points of 1000 Hz stand for a rate of 8.192 MHz.
    lib_multitone_t::placement_t p;
    p.tones = 3;
    p.lines = 3;
    p.points = 8192;
    p.bin_hz = 1000;
    p.lowest_hz = 1250;
    p.highest_hz = 3250;
    p.most_moved_hz = 250;
    EXPECT_EQ(ui_multitone_info_view_t::placement_text(p, false),
              QStringList({"3 tones every 1 kHz: 1.25 kHz \u2026 3.25 kHz",
                           "Moved up to 250 Hz onto the 1 kHz lines of the 8192-sample period"}));
    p.tones = 1;
    // The second argument adds the plus-minus sign. A single tone is named by its lowest frequency
    // alone, though highest_hz still holds 3250.
    EXPECT_EQ(ui_multitone_info_view_t::placement_text(p, true).front(), QString::fromUtf8("1 tone at \u00b11.25 kHz"));
    EXPECT_TRUE(ui_multitone_info_view_t::placement_text({}, true).isEmpty());
}

TEST(modulation_box, custom_family_needs_points_first)
{
    vm_fixture_t fx;
    // With no points stored, the click on the custom family has to go through the editor.
    fx.vm->set_custom_constellation({});
    ui_modulation_box_t box;
    box.show();
    int opened = 0;
    // The hook stands in for the editor dialog, and its false means that no constellation was
    // made.
    ui_editor_hooks_t::constellation_editor() = [&](QWidget*) {
        ++opened;
        return false;
    };
    QTest::mouseClick(box.family_buttons()->button(PLIB_MODULATOR_CUSTOM), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(fx.vm->m_modulationType, PLIB_MODULATOR_APSK_QAM);
    // The mouse click had itself checked the custom button, so the box must put the check back on
    // the family the model still has.
    EXPECT_EQ(box.family_buttons()->checkedId(), PLIB_MODULATOR_APSK_QAM);

    // This time the editor leaves two points in the model and returns true, which lets the same
    // click complete the switch.
    ui_editor_hooks_t::constellation_editor() = [&](QWidget*) {
        fx.vm->set_custom_constellation({{0, {1, 0}}, {1, {-1, 0}}});
        return true;
    };
    QTest::mouseClick(box.family_buttons()->button(PLIB_MODULATOR_CUSTOM), Qt::LeftButton);
    EXPECT_EQ(fx.vm->m_modulationType, PLIB_MODULATOR_CUSTOM);
    EXPECT_EQ(box.option_pages()->currentIndex(), 3);
    EXPECT_EQ(box.info_views()->currentIndex(), 0);
    EXPECT_EQ(box.constellation_view()->chart()->get_scatter()->x_data().size(), 2);

    box.custom_name_edit()->setFocus();
    // Selecting the old name first makes the typed one replace it. The comma is dropped, and the
    // field must show the name as stored.
    box.custom_name_edit()->selectAll();
    QTest::keyClicks(box.custom_name_edit(), "My,Map");
    QTest::keyClick(box.custom_name_edit(), Qt::Key_Enter);
    EXPECT_EQ(fx.vm->m_customConstellationName, "MyMap");
    EXPECT_EQ(box.custom_name_edit()->text(), "MyMap");
    // The hook outlives this test, and the last one holds references to its local variables, so
    // one that captures nothing takes its place before they go.
    ui_editor_hooks_t::constellation_editor() = [](QWidget*) { return false; };
}

TEST(modulation_box, constellation_view_follows_the_model)
{
    vm_fixture_t fx;
    ui_modulation_box_t box;
    box.show();
    ui_constellation_chart_t* chart = box.constellation_view()->chart();
    EXPECT_EQ(chart->objectName(), "ModulationBoxConstellation");
    EXPECT_TRUE(chart->viewer_enabled());
    EXPECT_EQ(chart->get_scatter()->x_data().size(), 16);
    EXPECT_EQ(chart->get_scatter()->symbols().size(), 16u);
    click_check(box.show_symbol_box());
    EXPECT_TRUE(fx.vm->m_showConstellationSymbol);
    // The click has to travel from the check box to the model and on to the chart, so both ends
    // are checked.
    EXPECT_TRUE(chart->get_scatter()->show_symbol());
    choose(box.apsk_qam_selector()->combo_box(), "64QAM");
    EXPECT_EQ(chart->get_scatter()->x_data().size(), 64);
}
