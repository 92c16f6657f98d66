/*
 * Answers the view model's requests for busy indication, file paths and decisions with Qt dialogs
 * placed on the main window. Busy states can nest: busy_on appends to two parallel lists and
 * busy_off takes the last entry from both, so each end belongs to the latest start. The file and
 * message calls return only after the user has answered.
 */
#include "ui_main_host.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMessageBox>

#include "ui_dialog_waiting_box.h"

namespace {
constexpr int SHOW_DELAY_MS = 100;
constexpr int MINIMUM_SHOWN_MS = 1000;
}  // namespace

ui_main_host_t::ui_main_host_t(QWidget* window) : m_window(window) {}

void ui_main_host_t::busy_on(const QString& text)
{
    if (text.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busy.append(nullptr);
        m_isCursor.append(true);
        return;
    }
    m_busy.append(ui_dialog_waiting_box_t::create(text, m_window, SHOW_DELAY_MS, MINIMUM_SHOWN_MS));
    m_isCursor.append(false);
}

// A call without a matching busy_on does nothing.
void ui_main_host_t::busy_off()
{
    if (m_busy.isEmpty())
        return;
    // The pointer is also null when a box was already deleted elsewhere, so the separate flag
    // decides whether a cursor has to be restored. Both lists must shrink together.
    QPointer<ui_dialog_waiting_box_t> box = m_busy.takeLast();
    if (m_isCursor.takeLast())
        QApplication::restoreOverrideCursor();
    else if (box)
        box->request_close();
}

QString ui_main_host_t::ask_open_path(const QString& caption, const QString& start_dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(m_window, caption, start_dir, filter);
}

QString ui_main_host_t::ask_save_path(const QString& caption, const QString& start_dir, const QString& filter)
{
    QString selected;
    return with_filter_suffix(QFileDialog::getSaveFileName(m_window, caption, start_dir, filter, &selected), selected);
}

// "out" with "Waveform Files (*.ARB)" becomes "out.ARB", while "out.bin" stays as typed. A filter
// of "*.*" has no usable ending and adds nothing; of several endings the first one counts. An
// empty path, from a cancelled dialog, stays empty.
QString ui_main_host_t::with_filter_suffix(const QString& path, const QString& selected_filter)
{
    static const QRegularExpression ending("\\*\\.([A-Za-z0-9_-]+)");
    const auto m = ending.match(selected_filter);
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty() || !m.hasMatch())
        return path;
    return path + '.' + m.captured(1);
}

void ui_main_host_t::show_message(message_t kind, const QString& text)
{
    const QString title = title_of(kind);
    switch (kind) {
    case message_t::WARNING: QMessageBox::warning(m_window, title, text, QMessageBox::Ok); break;
    case message_t::ERROR: QMessageBox::critical(m_window, title, text, QMessageBox::Ok); break;
    case message_t::INFORMATION: QMessageBox::information(m_window, title, text, QMessageBox::Ok); break;
    }
}

// Closing the box with Escape counts as Cancel, and so does every answer other than Save or
// Discard.
vm_host_t::unsaved_t ui_main_host_t::ask_unsaved(const QString& text)
{
    const QMessageBox::StandardButton answer =
        QMessageBox::warning(m_window, title_of(message_t::WARNING), text,
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return answer == QMessageBox::Save ? unsaved_t::SAVE : answer == QMessageBox::Discard ? unsaved_t::DISCARD
                                                                                          : unsaved_t::CANCEL;
}
