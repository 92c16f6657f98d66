// The bursts, frames and markers window and the timeline, used as a person would.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "ui_check_box.h"
#include "ui_dialog_time_structure.h"
#include "ui_double_spin_box.h"
#include "ui_filter_box.h"
#include "ui_frame_timeline.h"
#include "ui_iq_waveform_view.h"
#include "ui_line_edit.h"
#include "ui_signal_figures_view.h"
#include "ui_spin_box.h"
#include "ui_test_util.h"

namespace {

// Real key presses and a closing Enter go through the edit's own input path. QLineEdit::setText
// would emit neither returnPressed nor editingFinished, so a handler waiting for either would not
// run.
void type_line(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // Without the selection the typed text would be inserted into the old text instead of
    // replacing it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Enter);
}

// QTableWidget::item() is null for a cell that was never given an item, so such a cell gets a new
// one, which the table then owns. A cell that has an item keeps it and only its text changes.
void type_cell(QTableWidget* table, int row, int column, const QString& text)
{
    table->item(row, column) != nullptr ? table->item(row, column)->setText(text)
                                        : table->setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace

TEST(dialog_time_structure, edits_reach_the_design_and_refusals_are_said)
{
    vm_fixture_t fx;
    ui_filter_box_t box;
    box.show();
    click_check(box.bursts_switch());
    EXPECT_TRUE(fx.vm->m_frameEnable);
    box.show_time_structure();
    ui_dialog_time_structure_t* d = box.time_structure_dialog();
    // The calls below go through this pointer, so a missing window ends the test here.
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->master()->isChecked());

    QTest::mouseClick(d->findChild<QPushButton*>("AddField"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("AddField"), Qt::LeftButton);
    QTableWidget* t = d->fields();
    ASSERT_EQ(t->rowCount(), 2);
    // Columns 0, 2, 4, 5 and 6 come out as the name, symbols, bits, map and crc parts of the
    // design's field text. Row 1 never gets a count typed, yet reads symbols=100: that is what an
    // added row starts with.
    type_cell(t, 0, 0, "preamble");
    type_cell(t, 0, 2, "32");
    type_cell(t, 0, 4, "pattern:1010");
    type_cell(t, 0, 5, "BPSK");
    type_cell(t, 1, 0, "payload");
    type_cell(t, 1, 6, "16");
    EXPECT_EQ(fx.vm->m_frameFields, "preamble symbols=32 bits=pattern:1010 map=BPSK; payload symbols=100 crc=16");
    // A pattern with a 2 is refused: the design keeps the fields it had, and the reason is shown.
    type_cell(t, 0, 4, "pattern:1020");
    EXPECT_EQ(fx.vm->m_frameFields, "preamble symbols=32 bits=pattern:1010 map=BPSK; payload symbols=100 crc=16");
    EXPECT_TRUE(d->problem()->isVisible());
    EXPECT_TRUE(d->problem()->text().startsWith("Field 'preamble': bits=pattern:1020"))
        << d->problem()->text().toStdString();
    // Puts back the pattern the design took before, so the reasons read below come from later
    // edits and not from this row.
    type_cell(t, 0, 4, "pattern:1010");

    type_into(d->ramp(), "4");
    EXPECT_EQ(fx.vm->m_burstRamp.value, 4);
    type_into(d->guard(), "8.25");
    EXPECT_EQ(fx.vm->m_burstGuard.value, 8.25);
    // The index counts from 0 while the model's names count from 1: marker_rules(1) feeds
    // m_marker2. The delay has its own box but is stored as a last part of the same rule text.
    type_line(d->marker_rules(1), "burst:0:0");
    type_into(d->marker_delay(1), "-2");
    EXPECT_EQ(fx.vm->m_marker2, "burst:0:0; delay=-2");
    type_line(d->marker_rules(0), "pulse:0:4");  // a period of 0: refused, said
    // Marker 1 had no rules before, so a refused rule leaves the empty text in place.
    EXPECT_EQ(fx.vm->m_marker1, "");
    EXPECT_TRUE(d->problem()->text().contains("period 0"))
        << d->problem()->text().toStdString() << " / " << d->marker_rules(0)->text().toStdString();
    type_line(d->slots_edit(), "on, off, on:-6");
    EXPECT_EQ(fx.vm->m_frameSlots, "on, off, on:-6");

    // What does not fit the design is said at once and at Update, and nothing is computed.
    type_into(d->ramp(), "200");
    // The two fields ask for 32 + 100 = 132 symbols, fewer than this ramp of 200.
    EXPECT_TRUE(d->problem()->text().contains("Ramp 200 symbols is out of range"))
        << d->problem()->text().toStdString();
    // The count is taken just before the request, so an unchanged value afterwards shows that
    // update() stopped ahead of any calculation.
    const uint64_t asked = fx.vm->m_updatesRequested;
    fx.vm->update();
    EXPECT_EQ(fx.vm->m_updatesRequested, asked);
    ASSERT_FALSE(fx.host.messages.isEmpty());
    EXPECT_TRUE(fx.host.messages.back().contains("Bursts and frames: Ramp 200 symbols"))
        << fx.host.messages.back().toStdString();
}

TEST(dialog_time_structure, the_timeline_shows_fields_and_markers_and_the_strip_the_burst_level)
{
    vm_fixture_t fx;
    fx.vm->set_frame_enable(true);
    fx.vm->set_frame_fields("preamble symbols=32 bits=pattern:1010 map=BPSK; payload symbols=200");
    fx.vm->set_burst_ramp(4);
    fx.vm->set_burst_guard(100);
    fx.vm->set_marker(0, "restart");  // one sample wide: it must still show
    fx.vm->set_marker(3, "field:preamble");
    // Both views exist before compute_now(), so the result reaches them as it would in the running
    // program. The strip is never shown, since its text can be read without that.
    ui_iq_waveform_view_t view;
    ui_signal_figures_view_t strip;
    view.resize(900, 500);
    view.show();
    fx.vm->compute_now();
    // The timeline draws from this frame description; without one the checks below would fail for
    // a less obvious reason.
    ASSERT_NE(fx.vm->m_signalFigures.frame, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(view.timeline()->isVisible());
    EXPECT_TRUE(strip.text().contains("Burst on: RMS ")) << strip.text().toStdString();
    // RGB32 has no transparency, so a pixel read back compares equal to an opaque colour.
    QImage shot(view.timeline()->size(), QImage::Format_RGB32);
    view.timeline()->render(&shot);
    // Marker 1's lane (orange) is lit in some column; marker 4's (green) too, over the preamble.
    const auto lane_lit = [&shot](int y, QColor colour) {
        // Where a mark falls along the row depends on the scale, so one matching pixel anywhere in
        // the row is enough. The match is exact: a blended edge pixel does not count.
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == colour)
                return true;
        return false;
    };
    EXPECT_TRUE(lane_lit(42, QColor("#F5A623")));
    // Marker 4 is found at row 42 + 18 = 60, one lane below marker 1 and not three, so markers 2
    // and 3, which were given no rules here, take up no lane.
    EXPECT_TRUE(lane_lit(42 + 18, QColor("#7ED321")));
    EXPECT_TRUE(lane_lit(30, ui_frame_timeline_t::field_colour("preamble")));
    EXPECT_TRUE(lane_lit(30, ui_frame_timeline_t::field_colour("payload")));
    // A continuous design hides it.
    fx.vm->set_frame_enable(false);
    // The views are checked after a new result, not right after the switch.
    fx.vm->compute_now();
    QApplication::processEvents();
    EXPECT_FALSE(view.timeline()->isVisible());
    EXPECT_FALSE(strip.text().contains("Burst on"));
}
