#pragma once
// File utilities shared by every file command: dialogs that start on the desktop the first
// time in a run, an all-or-nothing write with a warning on failure, and a plain read.
// The dialogs and boxes themselves are the host's (see vm_host_t).

#include <QByteArray>
#include <QString>

class vm_host_t;

class vm_file_util_t {
public:
    static QString get_open_file_name(vm_host_t& host, const QString& caption, const QString& start_dir,
                                      const QString& filter);
    // The dialogs start in start_dir when given, else in the folder a dialog used last (the
    // desktop the first time in a run); a save dialog proposes the file name `proposed`.
    static QString get_save_file_name(vm_host_t& host, const QString& caption, const QString& start_dir,
                                      const QString& filter, const QString& proposed = QString());
    // Writes through a temporary file, so a failed write leaves the target as it was.
    // On failure: the host's "Warning" box, and the text in *error.
    static bool write_file(vm_host_t& host, const QString& path, const QByteArray& bytes, QString* error = nullptr);
    static QByteArray read_file(const QString& path);
    // Empty for a regular file (or a link to one); otherwise what the path is instead:
    // "no such file", "it is a directory", "it is a FIFO", "it is a device", "it is a socket".
    static QString not_a_file(const QString& path);
    static QString write_warning_text(const QString& path, const QString& reason);
    // A name that is safe as a file's: "PI/4-DQPSK" becomes "PI_4-DQPSK".
    static QString file_name_for(const QString& text);
};
