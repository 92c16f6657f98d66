/*
 * Drives the shared label, spin box, tab, waiting box and table widgets through Qt events and
 * checks what a user or a connected slot would notice. Each test builds its own widgets, so no
 * state passes from one to the next. Where layout decides the result, the widget is shown and the
 * event loop runs before the check. Signals are counted by spies, which have to be attached before
 * the action they count. The waiting box rule is checked first with plain numbers and then on a
 * live box whose clock the test replaces.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>

#include "ui_dialog_waiting_box.h"
#include "ui_double_spin_box.h"
#include "ui_label.h"
#include "ui_spin_box.h"
#include "ui_tab_bar.h"
#include "ui_tab_widget.h"
#include "ui_table_view.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// Processes events until the condition holds or the time runs out.
bool wait_for(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(5);
    // Asked once more after the loop, so a condition that came true during the last wait counts
    // even though the time is up.
    return done();
}

}  // namespace

TEST(widget_kit, label_elides_and_manages_its_tool_tip)
{
    ui_label_t label;
    label.set_elide_enabled(true);
    label.set_text("A rather long label text that cannot fit");
    label.resize(60, 28);
    label.show();
    QApplication::processEvents();
    EXPECT_NE(label.text(), label.full_text());
    // The cut text ends in the single ellipsis character U+2026, not in three dots. The tool tip
    // carries the full text only while something is hidden.
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.toolTip(), label.full_text());
    label.resize(1000, 28);
    QApplication::processEvents();
    EXPECT_EQ(label.text(), label.full_text());
    EXPECT_TRUE(label.toolTip().isEmpty());

    label.set_text("<b>rich text is never elided</b>");
    label.resize(30, 28);
    QApplication::processEvents();
    EXPECT_EQ(label.text(), label.full_text());
    EXPECT_EQ(label.height(), 28);
}

TEST(widget_kit, spin_boxes_announce_steps_not_typing)
{
    ui_spin_box_t spin;
    spin.setRange(0, 100);
    QSignalSpy stepped(&spin, &ui_spin_box_t::sig_stepped);
    QSignalSpy changed(&spin, qOverload<int>(&QSpinBox::valueChanged));
    spin.stepBy(1);
    ASSERT_EQ(stepped.count(), 1);
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changed.count(), 1);
    // A value set by code counts as a change but not as a step, so the step count stays at 1.
    spin.setValue(42);
    EXPECT_EQ(stepped.count(), 1);

    ui_double_spin_box_t dspin;
    EXPECT_EQ(dspin.decimals(), 6);
    QSignalSpy dstepped(&dspin, &ui_double_spin_box_t::sig_stepped);
    dspin.stepBy(-3);
    ASSERT_EQ(dstepped.count(), 1);
    EXPECT_EQ(dstepped.at(0).at(0).toInt(), -3);
}

TEST(widget_kit, tab_bar_clamps_and_marks_one_button)
{
    ui_tab_widget_t tabs;
    QWidget first, second;
    tabs.add_tab(&first, "A");
    tabs.add_tab(&second, "B");
    ui_tab_bar_t* bar = tabs.tab_bar();
    // Adding a tab also selects it, so B is current until the test switches back.
    EXPECT_EQ(bar->current_index(), 1);
    tabs.set_current_index(0);
    EXPECT_EQ(tabs.page_layout()->currentIndex(), 0);
    auto selected = [&](int i) { return bar->findChildren<QPushButton*>("TabButton").at(i)->property("selected").toBool(); };
    EXPECT_TRUE(selected(0));
    EXPECT_FALSE(selected(1));

    QSignalSpy spy(bar, &ui_tab_bar_t::sig_current_tab_changed);
    bar->set_current_index(7);
    EXPECT_EQ(bar->current_index(), 1);
    bar->set_current_index(-3);
    EXPECT_EQ(bar->current_index(), 0);
    bar->set_current_index(0);
    // Index 7 is clamped to 1 and -3 to 0, which makes two changes. Setting 0 again changes
    // nothing and must stay silent.
    EXPECT_EQ(spy.count(), 2);

    QWheelEvent towards_user(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &towards_user);
    EXPECT_EQ(bar->current_index(), 1);
    // The second notch arrives on the last tab: the wheel stops there and does not wrap round to
    // the first.
    QApplication::sendEvent(bar, &towards_user);
    EXPECT_EQ(bar->current_index(), 1);
}

TEST(widget_kit, waiting_box_timing_rule)
{
    struct row { bool shown; qint64 shown_for; int minimum; qint64 rest; };
    // The expected rest is minimum less shown_for, never below 0, and 0 for a box that was not
    // shown: 5000 against 1000 gives 0, not -4000.
    const row rows[] = {
        {false, 0, 1000, 0},      // never appeared: close at once
        {true, 0, 1000, 1000},    // just appeared: the whole minimum
        {true, 300, 1000, 700},   // asked after 300 ms: stays until 1000
        {true, 1000, 1000, 0},    // minimum reached
        {true, 5000, 1000, 0},    // long past it
        {true, 10, 0, 0},         // no minimum
    };
    for (const row& r : rows)
        EXPECT_EQ(ui_dialog_waiting_box_t::remaining_ms(r.shown, r.shown_for, r.minimum), r.rest)
            << r.shown << " " << r.shown_for << " " << r.minimum;
}

TEST(widget_kit, waiting_box_blocks_input_while_it_exists)
{
    QWidget parent;
    parent.resize(400, 300);
    auto* edit = new QLineEdit(&parent);
    parent.show();

    // Closed before its delay: it never appears, and input is blocked only meanwhile.
    QPointer<ui_dialog_waiting_box_t> quick = ui_dialog_waiting_box_t::create("Working", &parent, 100, 1000);
    QTest::keyClicks(edit, "abc");
    EXPECT_TRUE(edit->text().isEmpty());
    quick->request_close();
    EXPECT_FALSE(quick->was_shown());
    // The box deletes itself through a deferred delete, which would otherwise wait for the event
    // loop. Sending it by hand lets the QPointer turn null here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(quick.isNull());
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(edit->text(), "abc");

    // Shown, centred over its parent, and closed once its minimum time has passed on the
    // box's clock (stepped here by hand).
    qint64 now = 0;
    QPointer<ui_dialog_waiting_box_t> box = ui_dialog_waiting_box_t::create("Working", &parent, 0, 1000);
    // Installed before the event loop runs again, so the box reads its moment of appearance as 0.
    // The lambda refers to now, which therefore has to outlive the box's use of the clock.
    box->set_clock([&now] { return now; });
    ASSERT_TRUE(wait_for([&] { return box->isVisible(); }, 3000));
    EXPECT_EQ(box->x(), (parent.width() - box->width()) / 2);
    now = 1000;
    // The box has been visible for 1000 - 0 = 1000 ms, so nothing remains and it closes within
    // this call.
    box->request_close();
    EXPECT_FALSE(box->isVisible());
}

TEST(widget_kit, table_press_on_empty_space_clears_the_selection)
{
    QStandardItemModel model(2, 2);
    ui_table_view_t table;
    table.setModel(&model);
    table.resize(400, 300);
    table.show();
    QApplication::processEvents();
    table.selectRow(0);
    // Selection and current index are separate states of the selection model. Both are set, so
    // both can be seen to go.
    table.setCurrentIndex(model.index(0, 1));
    ASSERT_TRUE(table.selectionModel()->hasSelection());
    // Two rows and two columns leave the lower right corner of the view empty. Item views take
    // mouse events on their viewport, so the click goes there.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(390, 290));
    EXPECT_FALSE(table.selectionModel()->hasSelection());
    EXPECT_FALSE(table.selectionModel()->currentIndex().isValid());
    EXPECT_EQ(table.horizontalHeader()->objectName(), "Horizontal");
}
