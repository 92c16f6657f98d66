/*
 * Puts file questions to the host and does the small reads and writes that file commands need.
 * Both dialog functions settle a start folder, ask the host and record the folder of the answer,
 * so open and save share one memory for the run. A write is staged and then committed through an
 * output set while the host is busy, and a failure is worded by the same function the header copy
 * uses.
 */
#include "vm_file_util.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "vm_host.h"
#include "vm_output_set.h"

namespace {

QString& last_folder()
{
    static QString folder;  // the folder the last dialog answered with, for this run
    return folder;
}

QString start_directory(const QString& requested)
{
    // A folder named by the caller wins over the remembered one; the desktop serves while no
    // dialog has been answered yet.
    if (!requested.isEmpty())
        return requested;
    if (last_folder().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return last_folder();
}

QString remember(const QString& answer)
{
    // A cancelled dialog answers with an empty path, which must not wipe the remembered folder.
    // For /data/a.wv the folder kept is /data.
    if (!answer.isEmpty())
        last_folder() = QFileInfo(answer).absolutePath();
    return answer;
}

}  // namespace

QString vm_file_util_t::get_open_file_name(vm_host_t& host, const QString& caption, const QString& start_dir,
                                           const QString& filter)
{
    return remember(host.ask_open_path(caption, start_directory(start_dir), filter));
}

QString vm_file_util_t::get_save_file_name(vm_host_t& host, const QString& caption, const QString& start_dir,
                                           const QString& filter, const QString& proposed)
{
    const QString dir = start_directory(start_dir);
    return remember(host.ask_save_path(caption, proposed.isEmpty() ? dir : QDir(dir).filePath(proposed), filter));
}

QString vm_file_util_t::write_warning_text(const QString& path, const QString& reason)
{
    // Both values go in with one arg call, so a "%2" inside the path is not taken for the second
    // placeholder.
    return QString("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(path), reason);
}

bool vm_file_util_t::write_file(vm_host_t& host, const QString& path, const QByteArray& bytes, QString* error)
{
    // Through a temporary file beside it, with the system's own words for a failure ("No
    // space left on device").
    vm_output_set_t file;
    QString text;
    host.busy_on(QString());
    const bool ok = file.stage(QFile::encodeName(path), bytes, text) && file.commit(text);
    // Ends the busy state on success and failure alike, and before the warning box below, which
    // waits for the person.
    host.busy_off();
    if (!ok) {
        const QString reason = file.last_reason();
        if (error)
            *error = reason;
        host.show_message(vm_host_t::message_t::WARNING, write_warning_text(path, reason));
    }
    return ok;
}

QByteArray vm_file_util_t::read_file(const QString& path)
{
    // A file that cannot be opened and an empty file both give an empty array; a caller that must
    // tell them apart has to check the path first.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString vm_file_util_t::not_a_file(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QString("no such file") : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISREG(st.st_mode))
        return QString();
    if (S_ISDIR(st.st_mode))
        return "it is a directory";
    if (S_ISFIFO(st.st_mode))
        return "it is a FIFO";
    if (S_ISSOCK(st.st_mode))
        return "it is a socket";
    return "it is a device";
}

QString vm_file_util_t::file_name_for(const QString& text)
{
    // Blanks at the ends go first, so a text of blanks alone ends as "design". " 16:QAM? " becomes
    // "16_QAM_".
    QString name = text.trimmed();
    for (QChar& c : name)
        if (QString("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = '_';
    return name.isEmpty() ? QString("design") : name;
}
