/*
 * Checks how a text header is put in front of a raw sample file, first through the dialog and then
 * directly through vm_header_copy_t::copy. Paths come from the answers queued in fx.host or are
 * set in the edits; OK needs both, and a click on it writes the header followed by the source
 * bytes and reports through the host. When a source cannot be read, or not to its end, an output
 * file that was there before has to keep its content.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <algorithm>
#include <cstring>

#include "ui_dialog_add_header.h"
#include "ui_line_edit.h"
#include "ui_push_button.h"
#include "ui_test_util.h"
#include "vm_header_copy.h"

namespace {

QByteArray read_all(const QString& path)
{
    // A file that cannot be opened reads as empty, which then fails the comparison with the
    // expected bytes.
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
    // 1023 bytes are 255 samples of 4 bytes and 3 left over. The values run through 0 to 255, line
    // ends and zero included, so any text conversion on the way would show.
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
    // The header describes the data that follows, not the design: its sample count (4 bytes
    // each, the odd bytes left over), its RMS as the file codes samples ((n + 1) / 32768), and
    // the output's name.
    EXPECT_TRUE(proposed.contains(QString(",DataLength,%1,").arg(fx.vm->m_iqData.size())));
    double sum = 0;
    // The condition i + 3 < size ends the loop after i = 1016, so the 3 odd bytes do not enter the
    // sum.
    for (int i = 0; i + 3 < raw.size(); i += 4)
        for (int k : {i, i + 2}) {
            // Two bytes, low one first, form a signed 16-bit number. Without the casts to uint8_t,
            // a byte from 0x80 up could be sign-extended and spoil the upper half. Bytes 254 and
            // 255 give 0xFFFE, which is -2.
            const int16_t n = static_cast<int16_t>(static_cast<uint8_t>(raw[k]) | static_cast<uint8_t>(raw[k + 1]) << 8);
            sum += std::pow((n + 1) / 32768.0, 2);
        }
    // Divided by the 255 samples, not by the 510 numbers: each sample adds the squares of both its
    // parts.
    const QString rms = QString::number(std::sqrt(sum / 255), 'f', 15);
    // Only these three fields may differ from the proposal. Each pattern includes the commas
    // around its value, so the neighbouring fields stay as they are.
    const QString expected = QString(proposed)
                                 .replace(QRegularExpression("DataLength,\\d*,"), "DataLength,255,")
                                 .replace(QRegularExpression(",RMS,[^,]*,"), ",RMS," + rms + ",")
                                 .replace(",FileName,New.ARB,", ",FileName,out.ARB,");
    // The header is compared as text first, which keeps a failure readable. The next check covers
    // the whole file, binary part included.
    EXPECT_EQ(QString::fromLatin1(read_all(dir.filePath("out.ARB")).left(expected.size())), expected);
    EXPECT_EQ(read_all(dir.filePath("out.ARB")), expected.toLatin1() + raw);
    EXPECT_EQ(fx.host.messages, QStringList{"Information: Add header to 'out.ARB' successful."});

    // Characters outside Latin-1 become "?"; an empty source gives the header alone.
    dialog.header_edit()->setPlainText(QString::fromUtf8("FileType,IQ,Name,\u03a9\u20ac,IQData,"));
    write_bytes(dir.filePath("empty.txt"), "");
    dialog.source_edit()->setText(dir.filePath("empty.txt"));
    // The output path is still that of the first run, so the shorter result also has to replace
    // the longer file without leaving its tail behind.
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
    // Two paths are enough to enable OK. That the source does not exist only comes out on the
    // click.
    ASSERT_TRUE(dialog.ok_button()->isEnabled());
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    ASSERT_EQ(fx.host.messages.size(), 1);
    EXPECT_TRUE(fx.host.messages[0].startsWith("Warning: Cannot read file "));
    EXPECT_TRUE(fx.host.messages[0].contains("missing.txt"));
    EXPECT_EQ(read_all(dir.filePath("keep.ARB")), "old");  // nothing written

    write_bytes(dir.filePath("raw.txt"), "abcd");
    dialog.source_edit()->setText(dir.filePath("raw.txt"));
    dialog.output_edit()->setText(dir.filePath("no_such_dir/out.ARB"));
    // Cleared so that the count below covers the second attempt alone.
    fx.host.messages.clear();
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    ASSERT_EQ(fx.host.messages.size(), 1);
    EXPECT_TRUE(fx.host.messages[0].startsWith("Warning: Cannot write file "));
    // The dialog was not shown in this test, so the result decides: 0 means that it was not
    // accepted.
    EXPECT_TRUE(dialog.isVisible() || dialog.result() == 0);  // still open for another try
}

namespace {

// A source that delivers some bytes and then fails, as a disk or a network share may.
class failing_source_t : public QIODevice {
public:
    // Opened here, because a QIODevice refuses to read until it is open.
    explicit failing_source_t(qint64 good) : m_good(good) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        // The error comes only after all good bytes are delivered. Returning -1 marks a failure,
        // whereas 0 could pass for an ordinary end of data.
        if (m_given >= m_good) {
            setErrorString("Input/output error");
            return -1;
        }
        // Limits the last block, so exactly m_good bytes arrive even if the reader asks for more.
        const qint64 n = std::min(most, m_good - m_given);
        std::memset(data, 'x', static_cast<size_t>(n));
        m_given += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_good;
    qint64 m_given = 0;
};

}  // namespace

TEST(add_header, a_source_larger_than_any_array_arrives_whole)
{
    vm_fixture_t fx;
    QTemporaryDir dir;
    // Sparse: 2 GiB and a little more (past what one byte array holds) costs no disk until copied.
    const qint64 size = (qint64(2) << 30) + 4097;
    QFile source(dir.filePath("big.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    ASSERT_TRUE(source.resize(size));
    // Only the last 4 bytes are written; the gap before them reads as zeros. Finding them at the
    // end of the output shows that the copy did not stop short.
    ASSERT_TRUE(source.seek(size - 4));
    source.write("tail");
    source.close();

    ui_dialog_add_header_t dialog;
    dialog.header_edit()->setPlainText("FileType,IQ,IQData,");
    dialog.source_edit()->setText(dir.filePath("big.txt"));
    dialog.output_edit()->setText(dir.filePath("big.ARB"));
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    EXPECT_EQ(fx.host.messages, QStringList{"Information: Add header to 'big.ARB' successful."});
    QFile out(dir.filePath("big.ARB"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The header "FileType,IQ,IQData," is 19 characters long. Size, start and end are checked,
    // which avoids reading 2 GiB back into memory.
    EXPECT_EQ(out.size(), 19 + size);
    EXPECT_EQ(out.read(19), "FileType,IQ,IQData,");
    ASSERT_TRUE(out.seek(19 + size - 4));
    EXPECT_EQ(out.read(4), "tail");
}

TEST(add_header, a_source_that_fails_midway_leaves_no_output)
{
    QTemporaryDir dir;
    QFile keep(dir.filePath("keep.ARB"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("old");
    keep.close();
    struct row {
        qint64 good;
        qint64 expected;
        const char* says;
    };
    // 10 << 20 is 10 MiB. An expected size of -1 cannot be a real one, so there the read error
    // alone has to fail the copy. In the second row 20 MiB are expected, and the device's own
    // message must still be the one reported.
    const row rows[] = {
        {10 << 20, -1, "Input/output error"},                      // a read error after 10 MiB
        {10 << 20, 20 << 20, "Input/output error"},
    };
    for (const row& r : rows) {
        failing_source_t source(r.good);
        QString error;
        EXPECT_FALSE(vm_header_copy_t::copy(source, dir.filePath("raw.txt"), r.expected, dir.filePath("keep.ARB"),
                                            "FileType,IQ,IQData,", error));
        EXPECT_TRUE(error.startsWith("Cannot read file ")) << error.toStdString();
        EXPECT_TRUE(error.contains(r.says)) << error.toStdString();
        EXPECT_EQ(read_all(dir.filePath("keep.ARB")), "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.ARB"});  // no temporary left
    }
    // A file that shrank while it was read: fewer bytes than it had.
    QBuffer shrunk;
    // This buffer ends normally after 1000 bytes and reports no error, so only the comparison with
    // the expected 5000 reveals the loss.
    shrunk.setData(QByteArray(1000, 'y'));
    shrunk.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_FALSE(vm_header_copy_t::copy(shrunk, "raw.txt", 5000, dir.filePath("keep.ARB"), "H,", error));
    EXPECT_TRUE(error.contains("only 1000 of its 5000 bytes could be read")) << error.toStdString();
    EXPECT_EQ(read_all(dir.filePath("keep.ARB")), "old");
}
