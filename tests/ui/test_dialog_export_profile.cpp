/*
 * Selects export profiles by name, checks the plan text the dialog derives for each, and reads the
 * exported files back. The first dialog closes after its export, so a second one covers the other
 * profiles. The save path is queued on the host before Export is clicked.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "ui_combo_box.h"
#include "ui_dialog_export_profile.h"
#include "ui_push_button.h"
#include "ui_test_util.h"

TEST(dialog_export_profile, says_what_a_profile_makes_and_writes_it)
{
    vm_fixture_t fx;
    fx.vm->set_symbol_length(100);  // 200 samples: a minimum of 512 in steps of 8 takes 3
    fx.vm->compute_now();
    ui_dialog_export_profile_t dialog;
    dialog.show();
    const int newer = dialog.profile_selector()->findText("vsg-newer");
    // findText gives -1 for an unknown name, which would otherwise clear the selection.
    ASSERT_GE(newer, 0);
    dialog.profile_selector()->setCurrentIndex(newer);
    // Three passes are the first to reach 512, and 600 / 8 = 75 has no remainder. At 4 bytes a
    // sample that is 2400 bytes, or 2.34 KiB.
    EXPECT_TRUE(dialog.plan_label()->text().contains(
        "600 samples (3 repetitions of 200), 300 \u03bcs, 2.34 KiB, headroom 0 dB"))
        << dialog.plan_label()->text().toStdString();
    EXPECT_TRUE(dialog.export_button()->isEnabled());

    QTemporaryDir dir;
    fx.host.save_answers << dir.filePath("bench.bin");
    QTest::mouseClick(dialog.export_button(), Qt::LeftButton);
    QFile written(dir.filePath("bench.bin"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    ASSERT_EQ(bytes.size(), 600 * 4);
    // One pass is 200 samples of 4 bytes, hence 800.
    EXPECT_EQ(bytes.left(800), bytes.mid(800, 800));  // the loop, whole, three times
    EXPECT_EQ(fx.host.captions.last(), "Export With Profile");
    EXPECT_FALSE(dialog.isVisible());  // done

    // The native profile says what its .wav ending is; a 12-bit AWG's rule in numbers.
    ui_dialog_export_profile_t again;
    again.profile_selector()->setCurrentIndex(again.profile_selector()->findText("awg-12bit"));
    EXPECT_TRUE(again.plan_label()->text().contains("1600 samples (8 repetitions of 200)"))
        << again.plan_label()->text().toStdString();
    const int native = again.profile_selector()->findText("native");
    again.profile_selector()->setCurrentIndex(native);
    EXPECT_TRUE(again.plan_label()->text().contains("not RIFF WAV")) << again.plan_label()->text().toStdString();

    // A recording is written whole: the meta beside the data, with the coding's level.
    again.profile_selector()->setCurrentIndex(again.profile_selector()->findText("sigmf-ci16"));
    fx.host.save_answers << dir.filePath("rec.sigmf-data");
    QTest::mouseClick(again.export_button(), Qt::LeftButton);
    QFile meta(dir.filePath("rec.sigmf-meta"));
    ASSERT_TRUE(meta.open(QIODevice::ReadOnly));
    const QByteArray text = meta.readAll();
    EXPECT_TRUE(text.contains("\"core:datatype\": \"ci16_le\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"tarvex:rms_dbfs\"")) << text.toStdString();
    // This profile writes a single pass without repetitions: 200 samples, each two 16-bit values.
    EXPECT_EQ(QFile(dir.filePath("rec.sigmf-data")).size(), 200 * 4);
}
