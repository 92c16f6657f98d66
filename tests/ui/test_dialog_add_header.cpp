#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include "ui_dialog_add_header.h"
#include "ui_line_edit.h"
#include "ui_push_button.h"
#include "ui_test_util.h"

namespace {

QByteArray read_all(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(add_header, header_plus_source_bytes)
{
    vm_fixture_t fx;
    QTemporaryDir dir;
    ui_dialog_add_header_t dialog;
    EXPECT_EQ(dialog.windowTitle(), "Add Header");
    const QString proposed = dialog.header_edit()->toPlainText();
    EXPECT_EQ(proposed, fx.vm->build_waveform_header("New.ARB"));
    EXPECT_FALSE(dialog.ok_button()->isEnabled());

    // A sample file of odd length with every byte value: copied unchanged.
    QByteArray raw;
    for (int i = 0; i < 1023; ++i)
        raw.append(static_cast<char>(i % 256));
    write_bytes(dir.filePath("raw.txt"), raw);
    fx.host.open_answers << dir.filePath("raw.txt");
    QTest::mouseClick(dialog.source_button(), Qt::LeftButton);
    EXPECT_FALSE(dialog.ok_button()->isEnabled());  // the output is still missing
    fx.host.save_answers << dir.filePath("out.ARB");
    QTest::mouseClick(dialog.output_button(), Qt::LeftButton);
    EXPECT_TRUE(dialog.ok_button()->isEnabled());
    EXPECT_EQ(fx.host.captions, (QStringList{"Select IQ Data File", "Save Waveform Data File"}));

    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    EXPECT_EQ(read_all(dir.filePath("out.ARB")), proposed.toLatin1() + raw);
    EXPECT_EQ(fx.host.messages, QStringList{"Information: Add header to 'out.ARB' successful."});
    EXPECT_TRUE(proposed.contains(",FileName,New.ARB,"));  // whatever the output is called

    // Characters outside Latin-1 become "?"; an empty source gives the header alone.
    dialog.header_edit()->setPlainText(QString::fromUtf8("FileType,IQ,Name,\u03a9\u20ac,IQData,"));
    write_bytes(dir.filePath("empty.txt"), "");
    dialog.source_edit()->setText(dir.filePath("empty.txt"));
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    EXPECT_EQ(read_all(dir.filePath("out.ARB")), "FileType,IQ,Name,??,IQData,");
}

TEST(add_header, unreadable_source_and_unwritable_output)
{
    vm_fixture_t fx;
    QTemporaryDir dir;
    ui_dialog_add_header_t dialog;
    write_bytes(dir.filePath("keep.ARB"), "old");
    dialog.source_edit()->setText(dir.filePath("missing.txt"));
    dialog.output_edit()->setText(dir.filePath("keep.ARB"));
    ASSERT_TRUE(dialog.ok_button()->isEnabled());
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    ASSERT_EQ(fx.host.messages.size(), 1);
    EXPECT_TRUE(fx.host.messages[0].startsWith("Warning: Cannot read file "));
    EXPECT_TRUE(fx.host.messages[0].contains("missing.txt"));
    EXPECT_EQ(read_all(dir.filePath("keep.ARB")), "old");  // nothing written

    write_bytes(dir.filePath("raw.txt"), "abcd");
    dialog.source_edit()->setText(dir.filePath("raw.txt"));
    dialog.output_edit()->setText(dir.filePath("no_such_dir/out.ARB"));
    fx.host.messages.clear();
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    ASSERT_EQ(fx.host.messages.size(), 1);
    EXPECT_TRUE(fx.host.messages[0].startsWith("Warning: Cannot write file "));
    EXPECT_TRUE(dialog.isVisible() || dialog.result() == 0);  // still open for another try
}
