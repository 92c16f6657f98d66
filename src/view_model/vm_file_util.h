#pragma once
// File utilities shared by every file command: dialogs that start on the desktop the first
// time in a run, an all-or-nothing write with a warning on failure, and a plain read.

#include <QByteArray>
#include <QString>

class QWidget;

class vm_file_util_t {
public:
    static QString get_open_file_name(const QString& caption, const QString& start_dir, const QString& filter);
    static QString get_save_file_name(const QString& caption, const QString& start_dir, const QString& filter);
    // Writes through a temporary file, so a failed write leaves the target as it was.
    // On failure: the "Warning" box when a window exists, and the text in *error.
    static bool write_file(const QString& path, const QByteArray& bytes, QString* error = nullptr);
    static QByteArray read_file(const QString& path);
    // The program's main window (parent of dialogs), or none without a window.
    static QWidget* main_window();
    static void show_write_warning(const QString& path, const QString& reason);
};
