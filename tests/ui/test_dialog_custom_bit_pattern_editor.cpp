#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>

#include "ui_dialog_custom_bit_pattern_editor.h"
#include "ui_push_button.h"
#include "ui_test_util.h"
#include "ui_user_pattern_text_edit.h"

namespace {

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Drops `urls` on the editor as a file manager would.
void drop_on(ui_user_pattern_text_edit_t* editor, const QList<QUrl>& urls, bool* accepted_enter = nullptr)
{
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &enter);
    if (accepted_enter)
        *accepted_enter = enter.isAccepted();
    if (!enter.isAccepted())
        return;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &drop);
}

}  // namespace

TEST(bit_pattern_editor, only_zeros_and_ones_get_in)
{
    vm_fixture_t fx;
    ui_dialog_custom_bit_pattern_editor_t dialog;
    dialog.show();
    ui_user_pattern_text_edit_t* editor = dialog.editor();
    editor->setFocus();
    QTest::keyClicks(editor, "10a 1");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(dialog.get_pattern(), "101");
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(dialog.get_pattern(), "10");
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->textCursor().selectedText(), "10");

    struct row { QString clipboard; QString after; };
    const row rows[] = {
        {"0110", "0110"},         // pasted
        {"01 10", ""},            // a blank: refused
        {"abc", ""},              // letters: refused
        {"01\n10", ""},           // several lines: refused
        {"", ""},                 // nothing to paste
    };
    for (const row& r : rows) {
        editor->clear();
        QApplication::clipboard()->setText(r.clipboard);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(dialog.get_pattern(), r.after) << r.clipboard.toStdString();
        EXPECT_EQ(QApplication::clipboard()->text(), r.clipboard);  // the clipboard is never changed
    }

    // The middle button pastes the selection only when it is a pattern.
    editor->clear();
    QApplication::clipboard()->setText("xyz");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &release);
    EXPECT_TRUE(dialog.get_pattern().isEmpty());

    dialog.set_pattern("01x");  // not a pattern: ignored
    EXPECT_TRUE(dialog.get_pattern().isEmpty());
    dialog.set_pattern("0011");
    EXPECT_EQ(dialog.get_pattern(), "0011");
}

TEST(bit_pattern_editor, fills_files_and_ok)
{
    vm_fixture_t fx;
    QTemporaryDir dir;
    ui_dialog_custom_bit_pattern_editor_t dialog;
    EXPECT_EQ(dialog.windowTitle(), "Custom Bit Pattern Editor");
    struct fill_t { const char* action; int length; };
    for (const fill_t& f : {fill_t{"PN7", 127}, fill_t{"PN9", 511}, fill_t{"PN15", 16384}}) {
        dialog.action(f.action)->trigger();
        EXPECT_EQ(dialog.get_pattern().size(), f.length) << f.action;
    }
    dialog.action("PN7")->trigger();
    EXPECT_TRUE(dialog.get_pattern().startsWith("11111110"));

    fx.host.save_answers << dir.filePath("p.txt");
    dialog.action("Save")->trigger();
    QFile saved(dir.filePath("p.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().size(), 127);

    dialog.action("Clear")->trigger();
    EXPECT_TRUE(dialog.get_pattern().isEmpty());
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    ASSERT_EQ(fx.host.messages, QStringList{"Warning: Custom bit pattern can't be empty."});
    EXPECT_EQ(dialog.result(), 0);

    struct recall_t { const char* name; QByteArray bytes; QString after; };
    const recall_t recalls[] = {
        {"lf.txt", "0101\n", "0101"},
        {"two.txt", "0121", "0101"},     // ignored, no message
        {"crlf.txt", "11\r\n", "0101"},  // ignored
    };
    for (const recall_t& r : recalls) {
        write_bytes(dir.filePath(r.name), r.bytes);
        fx.host.open_answers << dir.filePath(r.name);
        dialog.action("Recall")->trigger();
        EXPECT_EQ(dialog.get_pattern(), r.after) << r.name;
    }
    EXPECT_EQ(fx.host.messages.size(), 1);
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(bit_pattern_editor, dropped_files_and_guide_lines)
{
    vm_fixture_t fx;
    QTemporaryDir dir;
    ui_dialog_custom_bit_pattern_editor_t dialog;
    dialog.show();
    // A path with blanks and non-ASCII letters reaches the file itself, not a relative one.
    QDir(dir.path()).mkpath("my bits ä");
    const QString path = dir.filePath("my bits ä/prüf muster.txt");
    write_bytes(path, "110011\n");
    drop_on(dialog.editor(), {QUrl::fromLocalFile(path)});
    EXPECT_EQ(dialog.get_pattern(), "110011");

    bool accepted = true;
    drop_on(dialog.editor(), {QUrl("https://example.org/bits.txt")}, &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(dialog.get_pattern(), "110011");
    write_bytes(dir.filePath("bad.txt"), "1x1");
    drop_on(dialog.editor(), {QUrl::fromLocalFile(dir.filePath("bad.txt"))});
    EXPECT_EQ(dialog.get_pattern(), "110011");

    // One guide line after every eight characters of the fixed-pitch font, also far right.
    const QFontMetricsF fm(dialog.editor()->font());
    EXPECT_TRUE(QFontInfo(dialog.editor()->font()).fixedPitch());
    const double w = fm.horizontalAdvance("00001111");
    EXPECT_DOUBLE_EQ(w, fm.horizontalAdvance("11111111"));
    const QVector<int> xs = dialog.editor()->guide_positions(static_cast<int>(12 * w + 10));
    ASSERT_EQ(xs.size(), 12);
    for (int k = 1; k <= 12; ++k) {
        const double boundary = fm.horizontalAdvance(QString(8 * k, '0'));
        EXPECT_LE(std::abs(xs[k - 1] - 4 - boundary), 0.5) << k;
    }
}
