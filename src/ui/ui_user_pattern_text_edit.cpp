#include "ui_user_pattern_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>
#include <cmath>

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

bool allowed_key(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_0:
    case Qt::Key_1:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: return true;
    default: return e->modifiers() == Qt::ControlModifier;
    }
}

}  // namespace

ui_user_pattern_text_edit_t::ui_user_pattern_text_edit_t(QWidget* parent) : QPlainTextEdit(parent)
{
    // "Consolas" is a Windows font: fixed-pitch stand-ins keep the guide lines on
    // character boundaries.
    QFont::insertSubstitutions("Consolas", {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Monospace"});
    QFont font("Consolas");
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(24);
    setFont(font);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(true);
}

bool ui_user_pattern_text_edit_t::is_pattern(const QString& text)
{
    static const QRegularExpression bits("^[01]*$");
    return bits.match(text).hasMatch();
}

bool ui_user_pattern_text_edit_t::is_clipboard_pattern()
{
    const QString text = QApplication::clipboard()->text();
    return text.isEmpty() || (is_pattern(text) && !text.contains('\n'));
}

bool ui_user_pattern_text_edit_t::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
        !is_clipboard_pattern()) {
        qDebug() << "Shield Ctrl + V";
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && !is_clipboard_pattern()) {
        qDebug() << "Shield Mouse MidButton";
        return true;
    }
    return QPlainTextEdit::event(event);
}

void ui_user_pattern_text_edit_t::keyPressEvent(QKeyEvent* event)
{
    if (allowed_key(event))
        QPlainTextEdit::keyPressEvent(event);
}

void ui_user_pattern_text_edit_t::contextMenuEvent(QContextMenuEvent* event)
{
    if (is_clipboard_pattern()) {
        QPlainTextEdit::contextMenuEvent(event);
        return;
    }
    // Hide the clipboard from the menu's Paste, then give it back.
    QClipboard* clipboard = QApplication::clipboard();
    const QString kept = clipboard->text();
    clipboard->clear();
    QPlainTextEdit::contextMenuEvent(event);
    clipboard->setText(kept);
}

void ui_user_pattern_text_edit_t::dragEnterEvent(QDragEnterEvent* event)
{
    if (dropped_file(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void ui_user_pattern_text_edit_t::dragMoveEvent(QDragMoveEvent* event)
{
    if (dropped_file(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void ui_user_pattern_text_edit_t::dropEvent(QDropEvent* event)
{
    const QString path = dropped_file(event->mimeData());
    QString bits, reason;
    if (!path.isEmpty() && ui_data_source_box_t::read_bit_file(path, bits, reason))
        setPlainText(bits);
    event->acceptProposedAction();
}

QVector<int> ui_user_pattern_text_edit_t::guide_positions(int viewport_width) const
{
    // The exact (fractional) width: rounded widths would drift off the character
    // boundaries by a pixel every few groups.
    QVector<int> xs;
    const double w = QFontMetricsF(font()).horizontalAdvance("00001111");
    if (w <= 0)
        return xs;
    for (int k = 1;; ++k) {
        const int x = static_cast<int>(std::lround(k * w + 4));
        if (x >= viewport_width - 3)
            break;
        xs.append(x);
    }
    return xs;
}

void ui_user_pattern_text_edit_t::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(QColor(170, 170, 170, 100));
    for (int x : guide_positions(viewport()->width()))
        painter.drawLine(x, 0, x, viewport()->height());
}
