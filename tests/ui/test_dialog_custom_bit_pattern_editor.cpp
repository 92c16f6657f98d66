/*
 * Drives the bit pattern editor dialog with simulated keys, clicks, pastes, file drops and
 * triggered actions, then reads the result back through get_pattern() and the editor's own state.
 * Each test builds a vm_fixture_t before the dialog; its host supplies the file paths that Recall
 * and Save use and collects the messages shown. A path has to be queued on the host before its
 * action is triggered. The timing test runs its steps through a probe that measures how long the
 * event loop stands still.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include <QAction>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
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

// The file is closed when f goes out of scope, so the bytes are written by the time a caller hands
// the path to the dialog. A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Drops `urls` on the editor as a file manager would.
void drop_on(ui_user_pattern_text_edit_t* editor, const QList<QUrl>& urls, bool* accepted_enter = nullptr)
{
    // Both events keep only a pointer to mime, so it has to live until the drop has been
    // delivered.
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the handler has run, so the accepted flag can be read right after
    // it.
    QApplication::sendEvent(editor->viewport(), &enter);
    if (accepted_enter)
        *accepted_enter = enter.isAccepted();
    // As in a real drag, a refused enter is followed by no drop, so a refused URL exercises the
    // enter handler alone.
    if (!enter.isAccepted())
        return;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &drop);
}

// Measures how long the GUI thread goes without serving its event loop: a timer asks every
// 2 ms, and the longest wait between two of its calls is the longest the window was frozen.
class event_loop_probe_t {
public:
    event_loop_probe_t()
    {
        m_since.start();
        // The lambda captures this without a context object. That holds because m_timer is a
        // member, so the connection ends with the probe.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_worst = std::max(m_worst, m_since.restart());
        });
        m_timer.start(2);
    }
    // Lets the loop run (painting what changed), then gives the longest gap since the last call.
    qint64 worst_after(const std::function<void()>& step)
    {
        QTest::qWait(20);
        m_worst = 0;
        // Restarting here keeps the settling time above out of the step's measurement.
        m_since.restart();
        step();
        // A step that never serves the loop lets no timer call through, so its gap is recorded by
        // the first call during this wait. Blocking for 40 ms gives at least 40 here; without the
        // wait the result would be 0.
        QTest::qWait(30);
        return m_worst;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_worst = 0;
};

// Sanitized builds run several times slower; the bound is for the program users run.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 MOST_BLOCKED_MS = 400;
#else
constexpr qint64 MOST_BLOCKED_MS = 100;
#endif

}  // namespace

// The steps run in order on one dialog, each starting from the text and caret the one before left.
// Recall loads the whole file again after the edits, which is why the final checks can compare
// with the original pattern.
TEST(bit_pattern_editor, ten_million_bits_never_hold_the_window)
{
    vm_fixture_t fx;
    QTemporaryDir dir;
    QByteArray bits(10'000'000, '0');
    // The product wraps modulo 2^32 and its bit 13 picks the character, which gives an irregular
    // but repeatable pattern. For i = 1, 2654435761 >> 13 is 324027, an odd number, so the
    // character is '1'.
    for (int i = 0; i < bits.size(); ++i)
        bits[i] = ((i * 2654435761u) >> 13) & 1 ? '1' : '0';
    // Only the input file gets a line end. The pattern and the saved file are compared without it.
    write_bytes(dir.filePath("big.txt"), bits + "\n");
    const QString pattern = QString::fromLatin1(bits);

    ui_dialog_custom_bit_pattern_editor_t dialog;
    dialog.resize(600, 380);
    dialog.show();
    ui_user_pattern_text_edit_t* editor = dialog.editor();
    editor->setFocus();
    event_loop_probe_t probe;
    struct step_t {
        const char* what;
        std::function<void()> run;
    };
    const step_t steps[] = {
        {"open with the pattern", [&] {
             // The probe keeps ticking while qWaitFor serves the loop, so this step measures the
             // longest single gap, not the time the copy takes.
             dialog.set_pattern(pattern);
             // Its own copy is made on another thread while the window goes on.
             EXPECT_TRUE(QTest::qWaitFor([&] { return editor->owns_text(); }, 5000));
         }},
        {"to the end", [&] { QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier); }},
        {"type at the end", [&] { QTest::keyClicks(editor, "01"); }},
        {"page up", [&] { QTest::keyClick(editor, Qt::Key_PageUp); }},
        {"scroll to the middle", [&] { editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum() / 2); }},
        {"click and type in the middle", [&] {
             QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
             QTest::keyClicks(editor, "1");
         }},
        {"delete at the start", [&] {
             QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
             QTest::keyClick(editor, Qt::Key_Delete);
         }},
        {"select all and replace", [&] {
             QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(editor, "1");
         }},
        {"undo", [&] { QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier); }},
        {"fill PN15", [&] { dialog.action("PN15")->trigger(); }},
        {"recall the file", [&] {
             fx.host.open_answers << dir.filePath("big.txt");
             dialog.action("Recall")->trigger();
         }},
        {"save", [&] {
             fx.host.save_answers << dir.filePath("saved.txt");
             dialog.action("Save")->trigger();
         }},
    };
    for (const step_t& step : steps) {
        const qint64 worst = probe.worst_after(step.run);
        // EXPECT rather than ASSERT lets the remaining steps run and print their times after one
        // has been too slow.
        EXPECT_LT(worst, MOST_BLOCKED_MS) << step.what;
        std::printf("bit pattern editor, 10 M bits: %s %lld ms\n", step.what, static_cast<long long>(worst));
    }
    EXPECT_TRUE(editor->owns_text());
    // Every edit landed where it was made, and the saved file is the pattern.
    EXPECT_EQ(dialog.get_pattern(), pattern);
    QFile saved(dir.filePath("saved.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bits);
}

// The test works in units of c, the characters in a row: three full rows of zeros, so a caret
// position of c + 8 means the second row, after its eighth character.
TEST(bit_pattern_editor, edits_land_where_they_are_made)
{
    vm_fixture_t fx;
    ui_dialog_custom_bit_pattern_editor_t dialog;
    dialog.resize(600, 380);
    dialog.show();
    ui_user_pattern_text_edit_t* editor = dialog.editor();
    editor->setFocus();
    const int c = editor->columns();
    ASSERT_EQ(c % 8, 0);
    dialog.set_pattern(QString(3 * c, '0'));
    // A click on the second row's ninth character, typing there, selecting with the keys.
    const QFontMetricsF fm(editor->font());
    // The text starts 4 pixels in. One pixel past eight characters is nearest to the boundary
    // before the ninth, and one and a half line heights down is the middle of the second row: with
    // a spacing of 16, y is 28 in a row from 20 to 36.
    const QPoint second_row(static_cast<int>(4 + fm.horizontalAdvance("00000000") + 1),
                            4 + QFontMetrics(editor->font()).lineSpacing() * 3 / 2);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, second_row);
    EXPECT_EQ(editor->cursor_position(), c + 8);
    QTest::keyClicks(editor, "11");
    // The two typed ones stand before the zero that was at c + 8 and has moved right.
    EXPECT_EQ(dialog.get_pattern().mid(c + 8, 3), "110");
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(editor->selected_text(), "11");
    // Cutting has to fill the clipboard and also restore the 3 * c zeros, since the selection was
    // exactly what had been typed.
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "11");
    EXPECT_EQ(dialog.get_pattern(), QString(3 * c, '0'));
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(editor->cursor_position(), 8);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // Eight untouched zeros, the pasted 11 and the next zero make the eleven characters.
    EXPECT_EQ(dialog.get_pattern().left(11), "00000000110");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dialog.get_pattern(), QString(3 * c, '0'));
    // With the paste already undone, this takes back the cut, and the redo applies it again. That
    // leaves the caret in the second row, where End gives 2 * c.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier, 0);
    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_End);
    EXPECT_EQ(editor->cursor_position(), 2 * c);  // the end of the caret's row
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(editor->cursor_position(), 3 * c);
}

TEST(bit_pattern_editor, only_zeros_and_ones_get_in)
{
    vm_fixture_t fx;
    ui_dialog_custom_bit_pattern_editor_t dialog;
    dialog.show();
    ui_user_pattern_text_edit_t* editor = dialog.editor();
    editor->setFocus();
    // Typing drops a refused character and keeps the rest, so the letter and the blank vanish and
    // 101 remains.
    QTest::keyClicks(editor, "10a 1");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(dialog.get_pattern(), "101");
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(dialog.get_pattern(), "10");
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selected_text(), "10");

    struct row { QString clipboard; QString after; };
    const row rows[] = {
        {"0110", "0110"},         // pasted
        {"01 10", ""},            // a blank: refused
        {"abc", ""},              // letters: refused
        {"01\n10", ""},           // several lines: refused
        {"", ""},                 // nothing to paste
    };
    for (const row& r : rows) {
        // Starting from an empty editor makes the result the paste alone. A refused paste is
        // refused whole: "01 10" leaves nothing, not 0110.
        editor->clear();
        QApplication::clipboard()->setText(r.clipboard);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(dialog.get_pattern(), r.after) << r.clipboard.toStdString();
        EXPECT_EQ(QApplication::clipboard()->text(), r.clipboard);  // the clipboard is never changed
    }

    // The middle button pastes the selection only when it is a pattern.
    editor->clear();
    QApplication::clipboard()->setText("xyz");
    // On a release, the button argument names the one let go, and the buttons still held are none.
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
    // PN7 and PN9 fill one full period, 2^7 - 1 = 127 and 2^9 - 1 = 511 bits. PN15 is expected to
    // give 16384 bits, which is 2^14.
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
    // Comparing the whole list also shows that the fills, Save and Clear gave no message.
    ASSERT_EQ(fx.host.messages, QStringList{"Warning: Custom bit pattern can't be empty."});
    EXPECT_EQ(dialog.result(), 0);

    struct recall_t { const char* name; QByteArray bytes; QString after; };
    const recall_t recalls[] = {
        {"lf.txt", "0101\n", "0101"},
        {"two.txt", "0121", "0101"},     // ignored, no message
        {"crlf.txt", "11\r\n", "0101"},  // ignored
    };
    // The first file sets 0101 and the next two must leave it alone, so the order of the rows
    // matters.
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

    // Starts as true so that the check below can pass only if drop_on has written the refusal into
    // it.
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
        // Half a pixel is what rounding to whole pixels may cost. The same bound at k = 12 as at k
        // = 1 means that rounding errors must not add up along the row.
        EXPECT_LE(std::abs(xs[k - 1] - 4 - boundary), 0.5) << k;
    }
}

TEST(bit_pattern_editor, says_how_many_bits_it_holds_and_the_design_uses)
{
    vm_fixture_t fx;
    fx.vm->set_symbol_length(512);  // 16QAM: 4 bits a symbol, 2 048 bits
    ui_dialog_custom_bit_pattern_editor_t dialog;
    dialog.set_pattern("1011");
    EXPECT_EQ(dialog.count_label()->text(), "4 bits; the design uses 2048 (512 symbols of 4 bits): the pattern repeats");
    // More bits than the design uses: 3000 - 2048 = 952 are left over.
    dialog.set_pattern(QString(3000, '1'));
    EXPECT_EQ(dialog.count_label()->text(), "3000 bits; the design uses 2048 (512 symbols of 4 bits): 952 bits go unused");
}
