/*
 * Checks the custom constellation dialog: its table of points, the chart, the preset list, the
 * name field and the files it reads and writes. Most tests seed the fixture's vm with a map, open
 * a dialog on it, act through cells, actions or presets, and compare rows(), the controls and the
 * host's messages. The dialog works on rows of its own, and only OK stores them in the vm. File
 * paths are queued on the host before Recall or Save is triggered.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "ui_check_box.h"
#include "ui_combo_box.h"
#include "ui_constellation_chart.h"
#include "ui_constellation_scatter.h"
#include "ui_dialog_custom_constellation.h"
#include "vm_constellation_file.h"
#include "ui_line_edit.h"
#include "ui_push_button.h"
#include "ui_table_item_delegate.h"
#include "ui_table_view.h"
#include "ui_test_util.h"
#include "lib_modulation_apsk_qam.h"
#include "plib_func.h"
#include "qt_test_access.h"

namespace {

using dialog_t = ui_dialog_custom_constellation_t;

QVector<dialog_t::row_t> rows_of(std::initializer_list<std::tuple<double, double, uint32_t>> points)
{
    QVector<dialog_t::row_t> rows;
    for (const auto& [i, q, s] : points)
        rows.append(vm_constellation_file_t::make_row(i, q, s));
    return rows;
}

// The result of open is not checked: a file that can't be opened gives an empty array, which then
// fails the caller's own check on the content.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

// An empty stored map makes the dialog open with 2ASK. Its two levels are sqrt(0.4) = 0.632456 and
// sqrt(1.6) = 1.26491, one twice the other, with a mean power of 1.
TEST(custom_constellation, starts_with_2ask_and_presets_set_labels)
{
    vm_fixture_t fx;
    fx.vm->set_custom_constellation({});
    dialog_t dialog;
    ASSERT_EQ(dialog.rows().size(), 2);
    EXPECT_EQ(dialog.model()->index(0, 0).data().toString(), "0.632456");
    EXPECT_EQ(dialog.model()->index(1, 0).data().toString(), "1.26491");
    EXPECT_EQ(dialog.model()->index(1, 4).data().toString(), "1");
    EXPECT_EQ(dialog.name_edit()->text(), "2ASK");
    EXPECT_TRUE(dialog.show_symbol_box()->isChecked());
    EXPECT_EQ(dialog.windowTitle(), "Custom Constellation Window");
    EXPECT_EQ(dialog.preset_selector()->count(), 20);
    EXPECT_EQ(dialog.preset_selector()->itemText(2), "Preset_OQPSK");

    struct row { const char* preset; int rows; bool labels; };
    // The label box starts checked, so the first row has to switch it off and the last has to
    // switch it on again. The limit lies between 128 and 256 points.
    const row rows[] = {{"Preset_1024QAM", 1024, false}, {"Preset_256QAM", 256, false}, {"Preset_128QAM", 128, true}};
    for (const row& r : rows) {
        choose(dialog.preset_selector(), r.preset);
        EXPECT_EQ(dialog.rows().size(), r.rows) << r.preset;
        EXPECT_EQ(dialog.show_symbol_box()->isChecked(), r.labels) << r.preset;
        EXPECT_EQ(dialog.chart()->get_scatter()->show_symbol(), r.labels) << r.preset;
        EXPECT_EQ(dialog.chart()->get_scatter()->x_data().size(), r.rows) << r.preset;
    }
    // The name follows the last preset chosen, without its "Preset_" prefix.
    EXPECT_EQ(dialog.name_edit()->text(), "128QAM");

    // An existing custom map opens as it is, with its name.
    fx.vm->set_custom_constellation({{0, {1, 1}}, {1, {-1, -1}}});
    fx.vm->set_custom_constellation_name("Mine");
    dialog_t existing;
    EXPECT_EQ(existing.rows().size(), 2);
    EXPECT_EQ(existing.name_edit()->text(), "Mine");
}

// Columns 0 to 4 are I, Q, magnitude, phase and symbol. An edit to one of the first four has to
// bring its dependent values along, and the steps build on each other's rows.
TEST(custom_constellation, editing_cells_insert_and_delete)
{
    vm_fixture_t fx;
    // Symbols 0, 1 and 3 leave 2 as the smallest free one for the insert further down.
    fx.vm->set_custom_constellation({{0, {2, 0}}, {1, {0, 1}}, {3, {-1, 0}}});
    dialog_t dialog;
    dialog.show();
    qt_test_access_t::table_item_modified(dialog, 0, ui_table_item_delegate_t::COLUMN_PHASE, 90.0);
    EXPECT_NEAR(dialog.rows()[0].i, 0.0, 1e-12);
    EXPECT_NEAR(dialog.rows()[0].q, 2.0, 1e-12);
    EXPECT_EQ(dialog.model()->index(0, 3).data().toString(), "90");
    // A new magnitude keeps the phase, so the point moves from (0, 2) to (0, 3).
    qt_test_access_t::table_item_modified(dialog, 0, ui_table_item_delegate_t::COLUMN_MAG, 3.0);
    EXPECT_NEAR(dialog.rows()[0].q, 3.0, 1e-12);
    qt_test_access_t::table_item_modified(dialog, 1, ui_table_item_delegate_t::COLUMN_I, 1.0);
    EXPECT_NEAR(dialog.rows()[1].magnitude, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(dialog.rows()[1].phase, M_PI / 4, 1e-12);
    // Symbols are shown in hexadecimal, so 10 reads as A. The next edit puts 3 back for the checks
    // that follow.
    qt_test_access_t::table_item_modified(dialog, 2, ui_table_item_delegate_t::COLUMN_SYMBOL, 10);
    EXPECT_EQ(dialog.model()->index(2, 4).data().toString(), "A");
    qt_test_access_t::table_item_modified(dialog, 2, ui_table_item_delegate_t::COLUMN_SYMBOL, 3);
    // A symbol another row has is refused where it is typed, with a word.
    fx.host.messages.clear();
    qt_test_access_t::table_item_modified(dialog, 2, ui_table_item_delegate_t::COLUMN_SYMBOL, 1);
    EXPECT_EQ(dialog.rows()[2].symbol, 3u);
    EXPECT_EQ(dialog.model()->index(2, 4).data().toString(), "3");
    // The message counts rows from 1, so index 1 is its row 2. ASSERT protects the access to
    // messages[0].
    ASSERT_EQ(fx.host.messages.size(), 1);
    EXPECT_TRUE(fx.host.messages[0].contains("Symbol 1 is already the symbol of row 2")) << fx.host.messages[0].toStdString();

    // Insert at the current row takes the smallest free symbol (2); Delete removes it.
    dialog.table()->setCurrentIndex(dialog.model()->index(1, 0));
    EXPECT_TRUE(dialog.action("Delete")->isEnabled());
    EXPECT_EQ(dialog.chart()->get_scatter()->selected_index(), 1);
    dialog.action("Insert")->trigger();
    ASSERT_EQ(dialog.rows().size(), 4);
    // The new row takes the current position and pushes the old row 1, with symbol 1, down to 2.
    EXPECT_EQ(dialog.rows()[1].symbol, 2u);
    EXPECT_EQ(dialog.rows()[2].symbol, 1u);
    dialog.table()->setCurrentIndex(dialog.model()->index(1, 0));
    dialog.action("Delete")->trigger();
    EXPECT_EQ(dialog.rows().size(), 3);

    // Selecting on the chart selects the table row, and a press beside every point clears it.
    emit dialog.chart()->get_scatter()->sig_point_selected(2);
    EXPECT_EQ(dialog.table()->selectionModel()->selectedRows().value(0).row(), 2);
    emit dialog.chart()->get_scatter()->sig_point_selected(-1);
    EXPECT_TRUE(dialog.table()->selectionModel()->selectedRows().isEmpty());

    // A typed cell edit goes through the delegate's editor.
    const QModelIndex cell = dialog.model()->index(0, ui_table_item_delegate_t::COLUMN_I);
    dialog.table()->edit(cell);
    // The delegate's editor is found as a descendant of the table, so it exists only after edit()
    // has opened it.
    auto* editor = dialog.table()->findChild<QDoubleSpinBox*>();
    ASSERT_NE(editor, nullptr);
    editor->setValue(0.25);
    // setValue does not emit editingFinished, so the test has to emit it to have the value
    // committed to the row.
    emit editor->editingFinished();
    EXPECT_EQ(dialog.rows()[0].i, 0.25);
}

// Covers both outcomes of Normalize: distinct symbols are scaled together, and rows that share a
// symbol are left as they are with a message.
TEST(custom_constellation, normalize_keeps_every_point)
{
    vm_fixture_t fx;
    fx.vm->set_custom_constellation({{0, {2, 0}}, {1, {0, 2}}, {2, {-2, 0}}, {3, {0, -2}}});
    dialog_t dialog;
    dialog.show();
    dialog.action("Normalize")->trigger();
    ASSERT_EQ(dialog.rows().size(), 4);
    double power = 0;
    for (const auto& r : dialog.rows())
        power += r.i * r.i + r.q * r.q;
    EXPECT_GT(power, 0.0);
    EXPECT_NEAR(std::fabs(dialog.rows()[0].i), std::fabs(dialog.rows()[1].q), 1e-12);  // one scale for all
    // Rows that share a symbol (as a file may bring them) are not merged: Normalize says why.
    QTemporaryDir dir;
    QFile f(dir.filePath("dup.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1,0,0\n0,1,1\n-1,0,1\n0,-1,3\n");
    // f is still in scope when Recall reads the file, so it has to be closed here for the text to
    // be written out.
    f.close();
    fx.host.open_answers << dir.filePath("dup.txt");
    dialog.action("Recall")->trigger();
    ASSERT_EQ(dialog.rows().size(), 4);
    fx.host.messages.clear();
    dialog.action("Normalize")->trigger();
    EXPECT_EQ(dialog.rows().size(), 4);
    ASSERT_EQ(fx.host.messages.size(), 1);
    // Four rows hold the symbols 0, 1, 1 and 3, three different ones, hence one more row than
    // symbols.
    EXPECT_TRUE(fx.host.messages[0].contains("Rows share a symbol (1 more rows than symbols)")) << fx.host.messages[0].toStdString();
}

TEST(custom_constellation, ok_check_texts)
{
    struct row { const char* name; QVector<dialog_t::row_t> rows; QString text; };
    // Each failing set breaks one rule only, so the expected text does not depend on the order of
    // the checks. Four rows allow the symbols 0 to 3, which puts 4 out of range; an empty text
    // means the rows are valid.
    const row rows[] = {
        {"three", rows_of({{1, 0, 0}, {-1, 0, 1}, {0, 1, 2}}),
         "The number of constellation symbols must be the power of 2.\nCurrent symbol number is 3."},
        {"out of range", rows_of({{1, 0, 0}, {-1, 0, 1}, {0, 1, 2}, {0, -1, 4}}),
         "The definition of symbol <4> is out of range.\nValid range: (0 ~ 3)"},
        {"duplicate symbol", rows_of({{1, 0, 0}, {-1, 0, 1}, {0, 1, 1}, {0, -1, 2}}),
         "Duplicate symbol definition of <1> exists."},
        {"duplicate point", rows_of({{1, 0, 0}, {1, 0, 1}}), "Duplicate IQ definition exists."},
        {"valid", rows_of({{1, 0, 0}, {-1, 0, 1}}), ""},
    };
    for (const row& r : rows)
        EXPECT_EQ(vm_constellation_file_t::check_rows(r.rows), r.text) << r.name;
}

TEST(custom_constellation, ok_stores_and_cancel_keeps)
{
    vm_fixture_t fx;
    fx.vm->set_custom_constellation({{0, {1, 1}}, {1, {-1, -1}}});
    fx.vm->set_custom_constellation_name("Before");
    // A copy, so that it still holds the old map when later dialogs have had their chance to
    // change the vm.
    const lib_constellation_map_t before = fx.vm->m_customConstellationData;
    {
        dialog_t dialog;
        choose(dialog.preset_selector(), "Preset_QPSK");
        dialog.action("Normalize")->trigger();
        // The preset and the scaling have changed only the dialog's rows. Rejecting must leave
        // both the map and the name in the vm as they were.
        dialog.reject();
    }
    EXPECT_EQ(fx.vm->m_customConstellationData, before);
    EXPECT_EQ(fx.vm->m_customConstellationName, "Before");

    // This dialog opens on the two stored points, and one inserted row makes three, which is no
    // power of 2.
    dialog_t bad;
    bad.insert_row();  // three rows: refused, the dialog stays
    QTest::mouseClick(bad.ok_button(), Qt::LeftButton);
    ASSERT_EQ(fx.host.messages.size(), 1);
    EXPECT_TRUE(fx.host.messages[0].startsWith("Warning: The number of constellation symbols"));
    EXPECT_EQ(bad.result(), 0);
    EXPECT_EQ(fx.vm->m_customConstellationData, before);

    dialog_t good;
    choose(good.preset_selector(), "Preset_8PSK");
    good.name_edit()->setText("Eight");
    QTest::mouseClick(good.ok_button(), Qt::LeftButton);
    EXPECT_EQ(good.result(), QDialog::Accepted);
    EXPECT_EQ(fx.vm->m_customConstellationData.size(), 8u);
    EXPECT_EQ(fx.vm->m_customConstellationName, "Eight");
}

TEST(custom_constellation, save_and_recall_files)
{
    vm_fixture_t fx;
    QTemporaryDir dir;
    dialog_t dialog;
    choose(dialog.preset_selector(), "Preset_QPSK");
    fx.host.save_answers << dir.filePath("qpsk.txt");
    dialog.action("Save")->trigger();
    const QList<QByteArray> lines = read_all(dir.filePath("qpsk.txt")).split('\n');
    ASSERT_EQ(lines.size(), 5);  // four lines and the end
    EXPECT_EQ(lines[0], "-0.707107,0.707107,0");

    // Taken before the next preset replaces the rows, so that the recalled points can be compared
    // with those that were saved.
    const auto saved = dialog.rows();
    choose(dialog.preset_selector(), "Preset_2ASK");
    fx.host.open_answers << dir.filePath("qpsk.txt");
    dialog.action("Recall")->trigger();
    ASSERT_EQ(dialog.rows().size(), 4);
    for (int r = 0; r < 4; ++r) {
        // The file holds six significant digits: 0.70710678 is written as 0.707107, off by about
        // 2e-7, which the tolerance of 1e-6 covers. Symbols are whole numbers and must match
        // exactly.
        EXPECT_NEAR(dialog.rows()[r].i, saved[r].i, 1e-6);
        EXPECT_EQ(dialog.rows()[r].symbol, saved[r].symbol);
    }
    EXPECT_EQ(dialog.name_edit()->text(), "qpsk");  // the file's points, the file's name
    EXPECT_EQ(dialog.preset_selector()->currentIndex(), -1);  // no preset names them

    struct bad_t { const char* name; QByteArray text; int line; const char* reason; };
    // Line numbers count from 0 and include blank lines, so the fault in the third line of
    // short.txt is reported as 2. Text that reads as nan or exceeds the range of a double is
    // refused like any other bad value. The binary row gives its length because its first byte is
    // zero.
    const bad_t bad[] = {
        {"q.txt", "1,0,0\n1.0,abc,2\n", 1, "Value 'Q' parse error"},
        {"short.txt", "1,0,0\r\n\r\n1.0,2.0\r\n", 2, "Incomplete data"},
        {"i.txt", "x,1,0\n", 0, "Value 'I' parse error"},
        {"sym.txt", "1,1,zz\n", 0, "Value 'Symbol' parse error"},
        {"nan.txt", "nan,1,0\n", 0, "Value 'I' parse error"},
        {"inf.txt", "1,1e999,0\n", 0, "Value 'Q' parse error"},
        {"binary.txt", QByteArray("\x00\xff\x01,\x02", 5), 0, "Incomplete data"},
    };
    for (const bad_t& b : bad) {
        QFile f(dir.filePath(b.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.text);
        f.close();
        fx.host.messages.clear();
        fx.host.open_answers << dir.filePath(b.name);
        dialog.action("Recall")->trigger();
        ASSERT_EQ(fx.host.messages.size(), 1) << b.name;
        // The message names the file without its directory.
        EXPECT_EQ(fx.host.messages[0],
                  QString("Error: Recall file '%1' error in line %2.\n(%3)").arg(b.name).arg(b.line).arg(b.reason));
        EXPECT_EQ(dialog.rows().size(), 4) << b.name;  // unchanged
    }

    // A long file loads without a message (its check comes at OK).
    QByteArray many;
    for (int k = 0; k < 100000; ++k)
        many += QByteArray::number(k % 97) + "," + QByteArray::number(k % 89) + "," + QByteArray::number(k, 16) + "\n";
    QFile f(dir.filePath("many.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(many);
    f.close();
    fx.host.messages.clear();
    fx.host.open_answers << dir.filePath("many.txt");
    dialog.action("Recall")->trigger();
    EXPECT_EQ(dialog.rows().size(), 100000);
    EXPECT_FALSE(dialog.show_symbol_box()->isChecked());
    EXPECT_TRUE(fx.host.messages.isEmpty());
}

// Follows the name, label box, chart and preset list through three states: a reopened map, a
// chosen preset, and rows changed after that choice.
TEST(custom_constellation, every_control_shows_what_the_table_holds)
{
    vm_fixture_t fx;
    fx.vm->set_custom_constellation(lib_modulation_apsk_qam_t::generate_default_constellation_map(
        plib_func_t::transfer_constellation_type(PLIB_CONST_QPSK), false));
    fx.vm->set_custom_constellation_name("MyQPSK");
    ui_dialog_custom_constellation_t dialog;
    // Reopened over a stored map: its name, labels that match the box, no preset named.
    EXPECT_EQ(dialog.name_edit()->text(), "MyQPSK");
    EXPECT_TRUE(dialog.show_symbol_box()->isChecked());
    EXPECT_EQ(dialog.chart()->get_scatter()->show_symbol(), dialog.show_symbol_box()->isChecked());
    EXPECT_EQ(dialog.preset_selector()->currentIndex(), -1);
    choose(dialog.preset_selector(), "Preset_8PSK");
    EXPECT_EQ(dialog.preset_selector()->currentText(), "Preset_8PSK");
    EXPECT_EQ(dialog.name_edit()->text(), "8PSK");
    // Scaling makes the rows the user's own, so the selector has to let go of the preset's name.
    dialog.normalize_rows();
    EXPECT_EQ(dialog.preset_selector()->currentIndex(), -1);
}

TEST(custom_constellation, round_off_reads_as_zero_and_edits_start_from_the_full_value)
{
    vm_fixture_t fx;
    dialog_t dialog;
    dialog.show();
    choose(dialog.preset_selector(), "Preset_8PSK");
    // 8PSK puts points on the axes, where round-off gives 6e-17: shown as the 0 it is.
    for (int r = 0; r < dialog.model()->rowCount(); ++r)
        for (int c = 0; c < 4; ++c) {
            // Only the four number columns are tested. An 'e' would mean exponent notation, and
            // the longest text allowed is nine characters, as in -0.707107.
            const QString text = dialog.model()->index(r, c).data().toString();
            EXPECT_FALSE(text.contains('e')) << text.toStdString();
            EXPECT_LE(text.size(), 9) << text.toStdString();
        }
    // A value with more digits than a cell shows: the tool tip and the editor have all of them.
    qt_test_access_t::table_item_modified(dialog, 0, ui_table_item_delegate_t::COLUMN_I, 0.123456789012);
    const QModelIndex cell = dialog.model()->index(0, ui_table_item_delegate_t::COLUMN_I);
    EXPECT_EQ(cell.data().toString(), "0.123457");
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), "0.123456789012");
    dialog.table()->edit(cell);
    auto* editor = dialog.table()->findChild<QDoubleSpinBox*>();
    ASSERT_NE(editor, nullptr);
    // QDoubleSpinBox rounds its value to its number of decimals, so exact equality needs an editor
    // with at least 12 of them.
    EXPECT_EQ(editor->value(), 0.123456789012);
    EXPECT_EQ(editor->text(), "0.123456789012");
    emit editor->editingFinished();
    EXPECT_EQ(dialog.rows()[0].i, 0.123456789012);  // an edit that changes nothing loses nothing
    qt_test_access_t::table_item_modified(dialog, 0, ui_table_item_delegate_t::COLUMN_I, 0.0044);
    // An editor waiting for deferred deletion would still be a child of the table, and findChild
    // could return it instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
    dialog.table()->edit(dialog.model()->index(0, ui_table_item_delegate_t::COLUMN_I));
    editor = dialog.table()->findChild<QDoubleSpinBox*>();
    ASSERT_NE(editor, nullptr);
    // The short value must appear without the padding zeros that a spin box with many decimals
    // shows by default.
    EXPECT_EQ(editor->text(), "0.0044");
}
