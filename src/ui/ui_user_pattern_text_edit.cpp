/*
 * Edits a very long string of 0 and 1 in a scroll area that does its own layout, painting and
 * input. Positions are plain indexes into m_bits; rows and columns are worked out from columns()
 * whenever they are needed, so a resize moves no data. Keys, paste and the middle button go
 * through _insert_text and _replace_selection to _replace, which changes the text, records the
 * edit, moves the caret and updates the scroll bar. setPlainText and dropped files swap the whole
 * text instead. The scroll range has to be updated before the caret is scrolled into view.
 */
#include "ui_user_pattern_text_edit.h"

#include "vm_bit_pattern.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <thread>

#include "ui_data_source_box.h"

namespace {

// A dropped file, when the drag names exactly one local file.
QString dropped_file(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1)
        return QString();
    const QUrl url = mime->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// A drag is welcome only with exactly one local file.
void accept_one_file(QDragMoveEvent* event)
{
    // QDragEnterEvent derives from QDragMoveEvent, so this one check serves both handlers.
    if (dropped_file(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

QString clipboard_text(QClipboard::Mode mode)
{
    QClipboard* clipboard = QApplication::clipboard();
    // Only some platforms, such as X11, have a separate mouse selection; elsewhere the ordinary
    // clipboard is read.
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        mode = QClipboard::Clipboard;
    return clipboard->text(mode);
}

}  // namespace

ui_user_pattern_text_edit_t::ui_user_pattern_text_edit_t(QWidget* parent) : QAbstractScrollArea(parent)
{
    // "Consolas" is a Windows font: fixed-pitch stand-ins keep the guide lines on
    // character boundaries.
    QFont::insertSubstitutions("Consolas", {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Monospace"});
    QFont font("Consolas");
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(24);
    setFont(font);
    // With input methods off no composed text arrives, and typed bits come through keyPressEvent
    // alone.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool ui_user_pattern_text_edit_t::is_clipboard_pattern()
{
    const QString text = QApplication::clipboard()->text();
    // An empty clipboard, or one without text, counts as a pattern here; the context menu tests
    // for that case itself.
    return text.isEmpty() || vm_bit_pattern_t::is_pattern(text);  // a line break is no bit: several lines are refused
}

void ui_user_pattern_text_edit_t::setPlainText(const QString& text)
{
    // A refused text changes nothing: bits, caret and undo stay, and no signal is sent.
    if (!vm_bit_pattern_t::is_pattern(text))
        return;
    m_bits = text;
    // Counted up before _own_in_background, which takes the number along to tell whether its copy
    // is still wanted.
    ++m_generation;
    _own_in_background();
    m_cursor = m_anchor = 0;
    m_undo.clear();
    m_redo.clear();
    _update_scroll();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit textChanged();
}

// Gives a large text its own storage ahead of the first edit. QString shares its characters until
// one side changes them, so without this the first key press would copy the whole pattern in the
// GUI thread.
void ui_user_pattern_text_edit_t::_own_in_background()
{
    constexpr int LARGE = 1 << 20;
    // Below 1 << 20 = 1048576 characters (2 MiB in UTF-16) the copy is left to the first edit; a
    // text nobody else shares needs none.
    if (m_bits.size() < LARGE || m_bits.isDetached())
        return;
    // Holds a reference, so the characters stay alive for the thread even if the editor changes or
    // is deleted meanwhile.
    const QString shared = m_bits;
    const quint64 generation = m_generation;
    QPointer<ui_user_pattern_text_edit_t> self(this);
    // The copy is handed back through the application object, which outlives the editor;
    // the guard is only looked at in the GUI thread.
    std::thread([shared, generation, self] {
        // Built from pointer and length to force a real copy; copying the QString itself would
        // only share it again.
        const QString own(shared.constData(), shared.size());
        QMetaObject::invokeMethod(
            qApp,
            [self, own, generation] {
                // An edit made during the copy wins: if the text arrived as generation 1 and a key
                // press made it 2, the copy still carries 1 and is dropped.
                if (self && self->m_generation == generation)
                    self->m_bits = own;  // the same characters, now this editor's alone
            },
            Qt::QueuedConnection);
    }).detach();
}

void ui_user_pattern_text_edit_t::clear()
{
    setPlainText(QString());
}

double ui_user_pattern_text_edit_t::_char_width() const
{
    // Measured over a whole group and divided, which keeps the fraction of a pixel that the caret,
    // the selection and the guide lines all rely on.
    return QFontMetricsF(font()).horizontalAdvance("00001111") / 8.0;
}

int ui_user_pattern_text_edit_t::_line_height() const
{
    // At least 1, because rows are found by dividing by it.
    return std::max(1, QFontMetrics(font()).lineSpacing());
}

int ui_user_pattern_text_edit_t::columns() const
{
    // With 12 pixel characters a group is 96 wide; a viewport of 500 leaves 492 between the
    // margins, so 5 groups fit and a row has 40 characters.
    const double group = _char_width() * 8;
    const int groups = group > 0 ? static_cast<int>((viewport()->width() - 2 * MARGIN) / group) : 1;
    // Never less than 8, even in a viewport narrower than one group, so callers can divide by the
    // result.
    return 8 * std::max(1, groups);
}

int ui_user_pattern_text_edit_t::_visible_rows() const
{
    // Counts whole rows only, so that a caret scrolled into view is not cut off at the bottom;
    // paintEvent draws one row more.
    return std::max(1, (viewport()->height() - MARGIN) / _line_height());
}

int ui_user_pattern_text_edit_t::first_visible_row() const
{
    return verticalScrollBar()->value();
}

QVector<int> ui_user_pattern_text_edit_t::guide_positions(int viewport_width) const
{
    // The exact (fractional) width: rounded widths would drift off the character
    // boundaries by a pixel every few groups.
    QVector<int> xs;
    const double w = _char_width() * 8;
    if (w <= 0)
        return xs;
    // With 12 pixel characters and a viewport of 500 the lines fall at 100, 196, 292, 388 and 484;
    // the next, 580, ends the loop.
    for (int k = 1;; ++k) {
        const int x = static_cast<int>(std::lround(k * w + MARGIN));
        if (x >= viewport_width - 3)
            break;
        xs.append(x);
    }
    return xs;
}

void ui_user_pattern_text_edit_t::_update_scroll()
{
    // One row more than the bits fill, so that the caret after a full last row has a place.
    const int rows = m_bits.size() / columns() + 1;
    const int page = _visible_rows();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    // 80 bits in rows of 40 count as 3 rows; with 2 of them visible the bar runs from 0 to 1. When
    // everything fits, the range is 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, rows - page));
}

// Scrolls by the least that shows the row: one above the view becomes the top row, one below it
// the last. Row 10 with 4 visible rows gives a top row of 7. The bar clamps to its range, so
// _update_scroll has to run first after a change of text or width.
void ui_user_pattern_text_edit_t::_ensure_visible(int position)
{
    const int row = position / columns();
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + _visible_rows())
        bar->setValue(row - _visible_rows() + 1);
}

// The upper left corner of the character at this position, in viewport pixels. A position at a
// row's end belongs to the next row: with 40 columns, 40 is column 0 of row 1. Rows scrolled off
// the top get a negative y.
QPointF ui_user_pattern_text_edit_t::_point_of(int position) const
{
    const int c = columns();
    return QPointF(MARGIN + (position % c) * _char_width(),
                   MARGIN + (position / c - first_visible_row()) * _line_height());
}

int ui_user_pattern_text_edit_t::_position_at(const QPoint& point) const
{
    const int c = columns();
    const int row = std::max(0, first_visible_row() + (point.y() - MARGIN) / _line_height());
    // Rounded to the nearest gap between characters, as a caret stands between them: 2.6
    // characters in gives column 3. Column c, right of a full row, is the same position as the
    // start of the next row.
    const int column = std::clamp(static_cast<int>(std::lround((point.x() - MARGIN) / _char_width())), 0, c);
    // Computed in 64 bits and then cut to the text length, so a point below the last row gives the
    // end of the text.
    const long long position = static_cast<long long>(row) * c + column;
    return static_cast<int>(std::min<long long>(position, m_bits.size()));
}

void ui_user_pattern_text_edit_t::set_cursor_position(int position, bool keep_anchor)
{
    // Callers may pass positions outside the text; every caret set here ends up between 0 and the
    // length.
    m_cursor = std::clamp(position, 0, static_cast<int>(m_bits.size()));
    if (!keep_anchor)
        m_anchor = m_cursor;
    _ensure_visible(m_cursor);
    viewport()->update();
}

QString ui_user_pattern_text_edit_t::selected_text() const
{
    const int from = std::min(m_cursor, m_anchor);
    return m_bits.mid(from, std::abs(m_cursor - m_anchor));
}

// The view is not scrolled to the caret at the end, so the rows being read stay on screen.
void ui_user_pattern_text_edit_t::select_all()
{
    m_anchor = 0;
    m_cursor = m_bits.size();
    viewport()->update();
}

// The single place where an edit changes the text. The range runs from "from" up to but not
// including "to", with from <= to and both inside the text. A null record means the change is
// itself an undo or redo and must not be noted as a new one. Replacing nothing with nothing
// returns early, without a signal.
void ui_user_pattern_text_edit_t::_replace(int from, int to, const QString& with, std::vector<edit_t>* record)
{
    if (from == to && with.isEmpty())
        return;
    if (record != nullptr) {
        record->push_back({from, m_bits.mid(from, to - from), with});
        // Past MOST_UNDO records the oldest goes. Undo and redo only hand records to each other,
        // so both lists together stay within that number.
        if (record->size() > MOST_UNDO)
            record->erase(record->begin());
    }
    if (from == 0 && to == m_bits.size())
        m_bits = with;  // the whole text: no copy of what goes (an undo record may share it)
    else
        m_bits.replace(from, to - from, with);
    // Makes a background copy still under way out of date, which would otherwise bring back the
    // text before this edit.
    ++m_generation;
    m_cursor = m_anchor = from + with.size();
    // The range must fit the new length before the caret's row is scrolled to.
    _update_scroll();
    _ensure_visible(m_cursor);
    viewport()->update();
    emit textChanged();
}

void ui_user_pattern_text_edit_t::_replace_selection(const QString& with)
{
    // A new edit shifts the text under the undone records, whose positions would no longer match.
    m_redo.clear();
    // The caret may stand before the anchor, so the two are put in order first.
    _replace(std::min(m_cursor, m_anchor), std::max(m_cursor, m_anchor), with, &m_undo);
}

void ui_user_pattern_text_edit_t::_insert_text(const QString& text)
{
    // The gate for typed and pasted text: one wrong character refuses the whole of it.
    if (vm_bit_pattern_t::is_pattern(text))
        _replace_selection(text);
}

void ui_user_pattern_text_edit_t::undo()
{
    if (m_undo.empty())
        return;
    // Copied before pop_back destroys the record. If "1" replaced "01" at 5, undo puts "01" over 5
    // to 6, and redo puts "1" over 5 to 7.
    const edit_t e = m_undo.back();
    m_undo.pop_back();
    _replace(e.at, e.at + e.inserted.size(), e.removed, nullptr);
    m_redo.push_back(e);
}

void ui_user_pattern_text_edit_t::redo()
{
    if (m_redo.empty())
        return;
    const edit_t e = m_redo.back();
    m_redo.pop_back();
    _replace(e.at, e.at + e.removed.size(), e.inserted, nullptr);
    m_undo.push_back(e);
}

void ui_user_pattern_text_edit_t::copy()
{
    if (m_cursor != m_anchor)
        QApplication::clipboard()->setText(selected_text());
}

void ui_user_pattern_text_edit_t::cut()
{
    if (m_cursor == m_anchor)
        return;
    // Before the removal, which also ends the selection that copy reads.
    copy();
    _replace_selection(QString());
}

void ui_user_pattern_text_edit_t::paste()
{
    if (!is_clipboard_pattern()) {
        qDebug() << "Shield Ctrl + V";
        return;
    }
    _insert_text(QApplication::clipboard()->text());
}

bool ui_user_pattern_text_edit_t::event(QEvent* event)
{
    // Ctrl+V is this field's own: no shortcut of the window may take it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt send the key on as an ordinary key press, so this list
        // has to match the sequences that keyPressEvent handles.
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::Cut) || key->matches(QKeySequence::SelectAll) ||
            key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Works out the caret's new place for a moving key, and returns false for any other key so that
// the caller can pass it on. Shift keeps the anchor and so stretches the selection.
bool ui_user_pattern_text_edit_t::_move_key(QKeyEvent* event)
{
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int c = columns();
    // With 40 columns and the caret at 45 the row starts at 40.
    const int row_start = m_cursor - m_cursor % c;
    int to = m_cursor;
    switch (event->key()) {
    case Qt::Key_Left: to = m_cursor - 1; break;
    case Qt::Key_Right: to = m_cursor + 1; break;
    case Qt::Key_Up: to = m_cursor - c; break;
    // From the last row, Down goes to the end of the text; the sum is made in 64 bits so that it
    // can't overflow.
    case Qt::Key_Down: to = std::min<long long>(static_cast<long long>(m_cursor) + c, m_bits.size()); break;
    case Qt::Key_PageUp: to = m_cursor - c * _visible_rows(); break;
    case Qt::Key_PageDown:
        to = static_cast<int>(std::min<long long>(m_cursor + static_cast<long long>(c) * _visible_rows(), m_bits.size()));
        break;
    case Qt::Key_Home: to = control ? 0 : row_start; break;
    case Qt::Key_End: to = control ? m_bits.size() : std::min(row_start + c, static_cast<int>(m_bits.size())); break;
    default: return false;
    }
    // Up in the first row leaves the caret where it is, while Page Up past the top falls through
    // to the clamp below and goes to 0.
    if (event->key() == Qt::Key_Up && to < 0)
        to = m_cursor;
    set_cursor_position(std::max(0, to), extend);
    return true;
}

void ui_user_pattern_text_edit_t::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        select_all();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->key() == Qt::Key_0 || event->key() == Qt::Key_1) {
        // Ctrl, Alt and Meta combinations type nothing. Shift is let through for keyboard layouts
        // that need it for digits, and _insert_text still checks the text produced.
        if ((event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == 0)
            _insert_text(event->text());
    } else if (event->key() == Qt::Key_Backspace) {
        // Without a selection the character before the caret is selected first, so that both cases
        // share one deletion. At the start nothing is selected and _replace returns at once.
        if (m_cursor == m_anchor && m_cursor > 0)
            m_anchor = m_cursor - 1;
        _replace_selection(QString());
    } else if (event->key() == Qt::Key_Delete) {
        if (m_cursor == m_anchor && m_cursor < m_bits.size())
            m_anchor = m_cursor + 1;
        _replace_selection(QString());
    } else if (!_move_key(event)) {
        // An ignored key goes on to the parent widget, so Escape, for one, can still reach a
        // dialog.
        event->ignore();  // nothing else gets in
        return;
    }
    event->accept();
}

void ui_user_pattern_text_edit_t::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    set_cursor_position(_position_at(event->pos()), event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
}

void ui_user_pattern_text_edit_t::mouseMoveEvent(QMouseEvent* event)
{
    // The anchor stays where the button went down. Positions outside the viewport are allowed, and
    // moving past its top or bottom edge scrolls.
    if (m_dragging)
        set_cursor_position(_position_at(event->pos()), true);
}

void ui_user_pattern_text_edit_t::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    if (event->button() != Qt::MiddleButton)
        return;
    // The middle button pastes the selection only when it is a pattern.
    const QString text = clipboard_text(QClipboard::Selection);
    if (text.isEmpty() || !vm_bit_pattern_t::is_pattern(text)) {
        qDebug() << "Shield Mouse MidButton";
        return;
    }
    // Moves the caret to the click and drops the selection, so the text is inserted there and
    // replaces nothing.
    set_cursor_position(_position_at(event->pos()));
    _insert_text(text);
}

void ui_user_pattern_text_edit_t::contextMenuEvent(QContextMenuEvent* event)
{
    // Each entry is enabled from the state at this moment, which is enough because the menu is
    // rebuilt for every request.
    QMenu menu(this);
    const bool selected = m_cursor != m_anchor;
    menu.addAction("Undo", this, &ui_user_pattern_text_edit_t::undo)->setEnabled(!m_undo.empty());
    menu.addAction("Redo", this, &ui_user_pattern_text_edit_t::redo)->setEnabled(!m_redo.empty());
    menu.addSeparator();
    menu.addAction("Cut", this, &ui_user_pattern_text_edit_t::cut)->setEnabled(selected);
    menu.addAction("Copy", this, &ui_user_pattern_text_edit_t::copy)->setEnabled(selected);
    const QString clip = QApplication::clipboard()->text();
    menu.addAction("Paste", this, &ui_user_pattern_text_edit_t::paste)->setEnabled(!clip.isEmpty() && vm_bit_pattern_t::is_pattern(clip));
    menu.addAction("Delete", this, [this] { _replace_selection(QString()); })->setEnabled(selected);
    menu.addSeparator();
    menu.addAction("Select All", this, &ui_user_pattern_text_edit_t::select_all)->setEnabled(!m_bits.isEmpty());
    menu.exec(event->globalPos());
}

void ui_user_pattern_text_edit_t::dragEnterEvent(QDragEnterEvent* event)
{
    accept_one_file(event);
}

void ui_user_pattern_text_edit_t::dragMoveEvent(QDragMoveEvent* event)
{
    accept_one_file(event);
}

void ui_user_pattern_text_edit_t::dropEvent(QDropEvent* event)
{
    const QString path = dropped_file(event->mimeData());
    QString bits, reason;
    event->acceptProposedAction();
    // A file that can't be read leaves the text alone. One that can replaces all of it, and undo
    // is emptied with it.
    if (!path.isEmpty() && ui_data_source_box_t::read_bit_file_in_background(path, bits, reason))
        setPlainText(bits);
}

void ui_user_pattern_text_edit_t::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the characters per row, and with them the number of rows and the
    // caret's row.
    _update_scroll();
    _ensure_visible(m_cursor);
}

void ui_user_pattern_text_edit_t::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret is painted only with the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void ui_user_pattern_text_edit_t::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ui_user_pattern_text_edit_t::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    painter.setFont(font());
    const int c = columns();
    const int line = _line_height();
    const double cw = _char_width();
    const int ascent = QFontMetrics(font()).ascent();
    const int first = first_visible_row();
    const int from = std::min(m_cursor, m_anchor), to = std::max(m_cursor, m_anchor);
    // Only the rows on screen: the rest of the pattern costs nothing here.
    for (int r = 0; r <= _visible_rows(); ++r) {
        // The loop runs one row past the whole visible ones, to fill a row cut off at the bottom
        // edge.
        const long long start = static_cast<long long>(first + r) * c;
        if (start > m_bits.size())
            break;
        const int begin = static_cast<int>(start);
        const int end = std::min(begin + c, static_cast<int>(m_bits.size()));
        const int y = MARGIN + r * line;
        // The part of the selection inside this row: for the row 40 to 80 and a selection from 30
        // to 50, s0 is 40 and s1 is 50. A row outside the selection gets s0 equal to s1 and no
        // highlight.
        const int s0 = std::clamp(from, begin, end), s1 = std::clamp(to, begin, end);
        if (s1 > s0)
            painter.fillRect(QRectF(MARGIN + (s0 - begin) * cw, y, (s1 - s0) * cw, line),
                             palette().color(QPalette::Highlight));
        // Draws one stretch of the row in one colour; a row is up to three of them, before, in and
        // after the selection.
        const auto draw = [&](int a, int b, QPalette::ColorRole role) {
            if (b <= a)
                return;
            painter.setPen(palette().color(role));
            // drawText takes the baseline, hence the ascent. fromRawData borrows the characters
            // without a copy, which holds because m_bits does not change while painting.
            painter.drawText(QPointF(MARGIN + (a - begin) * cw, y + ascent),
                             QString::fromRawData(m_bits.constData() + a, b - a));
        };
        draw(begin, s0, QPalette::Text);
        draw(s0, s1, QPalette::HighlightedText);
        draw(s1, end, QPalette::Text);
    }
    if (hasFocus()) {
        const QPointF caret = _point_of(m_cursor);
        painter.fillRect(QRectF(caret.x(), caret.y(), 2, line), palette().color(QPalette::Text));
    }
    // Drawn last and half transparent, so that the lines show over the highlight without hiding
    // the text.
    painter.setPen(QColor(170, 170, 170, 100));
    for (int x : guide_positions(viewport()->width()))
        painter.drawLine(x, 0, x, viewport()->height());
}
