#include "vm_file_util.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString start_directory(const QString& requested, bool& first_use)
{
    if (!requested.isEmpty())
        return requested;
    if (first_use) {
        first_use = false;
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    }
    return QString();
}

bool has_widgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

QWidget* vm_file_util_t::main_window()
{
    if (!has_widgets())
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(w))
            return window;
    return nullptr;
}

QString vm_file_util_t::get_open_file_name(const QString& caption, const QString& start_dir, const QString& filter)
{
    static bool first_use = true;
    return QFileDialog::getOpenFileName(main_window(), caption, start_directory(start_dir, first_use), filter);
}

QString vm_file_util_t::get_save_file_name(const QString& caption, const QString& start_dir, const QString& filter)
{
    static bool first_use = true;
    return QFileDialog::getSaveFileName(main_window(), caption, start_directory(start_dir, first_use), filter);
}

void vm_file_util_t::show_write_warning(const QString& path, const QString& reason)
{
    QWidget* window = main_window();
    if (window == nullptr)
        return;  // no window (command line, tests): the caller reports the reason
    QMessageBox::warning(window, "Warning",
                         QString("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(path), reason),
                         QMessageBox::Ok);
}

bool vm_file_util_t::write_file(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        if (has_widgets())
            QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = file.write(bytes) == bytes.size() && file.commit();
        if (has_widgets())
            QApplication::restoreOverrideCursor();
    }
    if (!ok) {
        const QString reason = file.errorString();
        if (error)
            *error = reason;
        show_write_warning(path, reason);
    }
    return ok;
}

QByteArray vm_file_util_t::read_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
