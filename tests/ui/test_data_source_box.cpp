/*
 * Runs the data source panel on the view model of a test fixture and checks both directions: edits
 * change the model's fields, and the model's rules come back into the widgets. The box takes no
 * model as an argument, yet works on the fixture's, so the fixture is built first and outlives it.
 * File dialogs are answered from paths queued in fx.host, which also records captions and
 * messages. The pattern editor is replaced through a shared hook.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStackedLayout>
#include <QTemporaryDir>

#include "ui_combo_box.h"
#include "ui_data_source_box.h"
#include "ui_double_spin_box.h"
#include "ui_editor_hooks.h"
#include "ui_label.h"
#include "ui_spin_box.h"
#include "ui_test_util.h"

namespace {

void write_bytes(const QString& path, const QByteArray& bytes)
{
    // The file closes when f goes out of scope, so the bytes are on hand for whoever opens the
    // path after the call.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(data_source_box, edits_reach_the_view_model_and_changes_come_back)
{
    vm_fixture_t fx;
    ui_data_source_box_t box;
    box.show();
    EXPECT_EQ(box.selector()->currentText(), "PN9");
    EXPECT_EQ(box.symbol_length_box()->value(), 512);
    EXPECT_EQ(box.symbol_length_box()->toolTip(), "100 ~ 100000");
    EXPECT_EQ(box.symbol_rate_box()->toolTip(), "250 ~ 8e+09/Oversampling");
    EXPECT_EQ(box.bits_per_symbol_label()->full_text(), "  4");

    choose(box.selector(), "PRBS31");
    EXPECT_EQ(fx.vm->m_selectedDataSourceType, PLIB_DATA_SOURCE_PRBS31);

    type_into(box.symbol_length_box(), "2048");
    EXPECT_EQ(fx.vm->m_symbolLength.value, 2048u);
    step_up(box.symbol_length_box());  // a step reaches the model at once
    EXPECT_EQ(fx.vm->m_symbolLength.value, 2049u);

    type_into(box.symbol_rate_box(), "25000000");
    EXPECT_EQ(fx.vm->m_symbolRate.value, 25000000u);
    // Typing beyond the maximum never gets past the box's range (what 2 samples per symbol
    // allow); the oversampling then yields to the sample-rate limit.
    fx.vm->set_oversampling(32);
    // The maximum is 8e9 / 2 = 4e9, whatever the current oversampling. Keeping the factor of 32 at
    // that rate would need 1.28e11 samples per second, so the model lowers it to 2.
    EXPECT_EQ(box.symbol_rate_box()->maximum(), 4000000000.0);
    type_into(box.symbol_rate_box(), "999999999999");
    EXPECT_EQ(fx.vm->m_symbolRate.value, 4000000000u);
    EXPECT_EQ(fx.vm->m_oversampling.value, 2u);

    // The model's rules rewrite the panel.
    fx.vm->set_apsk_qam_modulation(PLIB_CONST_64QAM);
    // 64 constellation points take 6 bits, as 2 to the power of 6 is 64. The two leading blanks
    // belong to the text.
    EXPECT_EQ(box.bits_per_symbol_label()->full_text(), "  6");
    fx.vm->set_modulation_type(PLIB_MODULATOR_MULTITONE);
    EXPECT_EQ(box.pages()->currentIndex(), 1);  // only the title shows
    fx.vm->set_modulation_type(PLIB_MODULATOR_APSK_QAM);
    EXPECT_EQ(box.pages()->currentIndex(), 0);
    fx.vm->preset();
    EXPECT_EQ(box.symbol_length_box()->value(), 512);
    EXPECT_EQ(box.selector()->currentText(), "PN9");
}

TEST(data_source_box, user_bit_files)
{
    QTemporaryDir dir;
    // 10 MiB of the pattern 100100..., so the comparison covers the content of a large file and
    // not just its length.
    QByteArray huge(10 * 1024 * 1024, '0');
    for (int i = 0; i < huge.size(); i += 3)
        huge[i] = '1';
    struct row { const char* name; QByteArray bytes; bool taken; QString bits; };
    // A file is taken if it holds at least one character, only 0 and 1, and at most one line feed
    // at the end, which is dropped. A carriage return is already refused.
    const row rows[] = {
        {"lf.txt", "0110\n", true, "0110"},
        {"plain.txt", "1", true, "1"},
        {"crlf.txt", "0110\r\n", false, {}},
        {"two_lf.txt", "01\n\n", false, {}},
        {"letters.txt", "01a1", false, {}},
        {"binary.bin", QByteArray("\x00\x01\xff\x10", 4), false, {}},
        {"empty.txt", "", false, {}},
        {"huge.txt", huge, true, QString::fromLatin1(huge)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        vm_fixture_t fx;
        // Known bits, different from those in the files, show whether a refused file left the old
        // pattern alone.
        fx.vm->set_custom_bits("1010");
        ui_data_source_box_t box;
        const QString path = dir.filePath(r.name);
        write_bytes(path, r.bytes);
        // Queued before the choice is made, because choosing the entry opens the file dialog
        // straight away.
        fx.host.open_answers << path;
        choose(box.selector(), "User File");
        EXPECT_EQ(fx.host.captions.value(0), "Data Setup User File");
        if (r.taken) {
            EXPECT_EQ(fx.vm->m_selectedDataSourceType, PLIB_DATA_SOURCE_USER);
            EXPECT_EQ(fx.vm->m_customBits, r.bits);
            EXPECT_TRUE(fx.host.messages.isEmpty());
        } else {
            EXPECT_EQ(fx.vm->m_selectedDataSourceType, PLIB_DATA_SOURCE_PN9);
            EXPECT_EQ(fx.vm->m_customBits, "1010");
            EXPECT_EQ(box.selector()->currentText(), "PN9");  // the selector went back
            ASSERT_EQ(fx.host.messages.size(), 1);
            EXPECT_TRUE(fx.host.messages[0].contains(r.name)) << fx.host.messages[0].toStdString();
        }
    }

    // A cancelled dialog changes nothing and says nothing.
    vm_fixture_t fx;
    ui_data_source_box_t box;
    // No path is queued this time, which the host treats as a cancelled dialog.
    choose(box.selector(), "User File");
    EXPECT_EQ(fx.vm->m_selectedDataSourceType, PLIB_DATA_SOURCE_PN9);
    EXPECT_EQ(box.selector()->currentText(), "PN9");
    EXPECT_TRUE(fx.host.messages.isEmpty());
}

TEST(data_source_box, custom_pattern_goes_through_its_editor)
{
    vm_fixture_t fx;
    fx.vm->set_custom_bits("0011");
    ui_data_source_box_t box;
    QString handed;
    // The editor gets the current pattern by reference and returns whether to accept it. This
    // lambda refers to the local variable handed, so it must not stay installed after the test.
    ui_editor_hooks_t::bit_pattern_editor() = [&](QWidget*, QString& pattern) {
        handed = pattern;
        return false;  // cancelled
    };
    choose(box.selector(), "Custom Bit Pattern");
    EXPECT_EQ(handed, "0011");
    EXPECT_EQ(fx.vm->m_selectedDataSourceType, PLIB_DATA_SOURCE_PN9);
    EXPECT_EQ(fx.vm->m_customBits, "0011");
    EXPECT_EQ(box.selector()->currentText(), "PN9");

    ui_editor_hooks_t::bit_pattern_editor() = [](QWidget*, QString& pattern) {
        pattern = "111000";
        return true;
    };
    choose(box.selector(), "Custom Bit Pattern");
    EXPECT_EQ(fx.vm->m_selectedDataSourceType, PLIB_DATA_SOURCE_CUSTOM);
    EXPECT_EQ(fx.vm->m_customBits, "111000");
    // The hook outlives the test, so it is left with a function that captures nothing and cancels.
    ui_editor_hooks_t::bit_pattern_editor() = [](QWidget*, QString&) { return false; };
}
