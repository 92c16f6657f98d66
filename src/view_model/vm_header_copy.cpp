#include "vm_header_copy.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "vm_file_util.h"

namespace {

QString read_error(const QString& name, const QString& reason)
{
    return QString("Cannot read file %1:\n%2.").arg(QDir::toNativeSeparators(name), reason);
}

}  // namespace

bool vm_header_copy_t::copy(const QString& source, const QString& output, const QByteArray& header, QString& error)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        error = read_error(source, file.errorString());
        return false;
    }
    return copy(file, source, file.size(), output, header, error);
}

bool vm_header_copy_t::copy(QIODevice& source, const QString& source_name, qint64 expected, const QString& output,
                            const QByteArray& header, QString& error)
{
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        error = vm_file_util_t::write_warning_text(output, out.errorString());
        return false;
    }
    const auto fail_write = [&] {
        error = vm_file_util_t::write_warning_text(output, out.errorString());
        out.cancelWriting();
        return false;
    };
    if (out.write(header) != header.size())
        return fail_write();
    QByteArray piece(static_cast<int>(PIECE), Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 n = source.read(piece.data(), PIECE);
        if (n < 0) {
            error = read_error(source_name, source.errorString().isEmpty() ? "read error" : source.errorString());
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(piece.constData(), n) != n)
            return fail_write();
        copied += n;
    }
    if (expected >= 0 && copied != expected) {
        error = read_error(source_name, QString("only %1 of its %2 bytes could be read").arg(copied).arg(expected));
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        error = vm_file_util_t::write_warning_text(output, out.errorString());
        return false;
    }
    return true;
}
