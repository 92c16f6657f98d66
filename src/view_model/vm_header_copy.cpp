/*
 * Puts a text header in front of raw sample data, and corrects the header fields that depend on
 * that data. The path form of the copy opens the source and hands it to the device form, which
 * writes through a QSaveFile and commits only after the byte count agrees. Describing is a
 * separate pass that reads the source for its sample count and RMS, so it has to run before the
 * copy that is given the described header.
 */
#include "vm_header_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

#include "vm_file_util.h"
#include "vm_waveform_file.h"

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
    // The size taken at opening becomes the count the copy must reach.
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
    // The error text is taken before the write is cancelled; cancelling makes QSaveFile drop its
    // temporary file and leave an existing output alone.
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
        // A negative count is a read error and 0 is the end; a count below PIECE is normal, so
        // only n bytes are written.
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
    // A source that changed size during the copy is refused: 3000 bytes read where 4000 were
    // expected must not become the output. An expected count of -1 skips the test.
    if (expected >= 0 && copied != expected) {
        error = read_error(source_name, QString("only %1 of its %2 bytes could be read").arg(copied).arg(expected));
        out.cancelWriting();
        return false;
    }
    // Only the commit gives the temporary file the output's name, so a failure here leaves no new
    // output either.
    if (!out.commit()) {
        error = vm_file_util_t::write_warning_text(output, out.errorString());
        return false;
    }
    return true;
}

bool vm_header_copy_t::describe(const QString& header, const QString& source, const QString& output,
                                QString& described, QString& error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QString("Cannot read file %1:\n%2.").arg(QDir::toNativeSeparators(source), in.errorString());
        return false;
    }
    // Sum of |z|^2 over the samples, decoded as the file codes them: (n + 1) / 32768.
    double sum = 0.0;
    qint64 samples = 0;
    QByteArray piece;
    for (;;) {
        piece = in.read(PIECE);
        if (piece.isEmpty())
            break;
        const auto* b = reinterpret_cast<const uint8_t*>(piece.constData());
        for (int i = 0; i + 3 < piece.size(); i += 4) {
            const double re = vm_waveform_file_t::decode_component(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
            const double im = vm_waveform_file_t::decode_component(static_cast<int16_t>(b[i + 2] | (b[i + 3] << 8)));
            sum += re * re + im * im;
        }
        samples += piece.size() / 4;
    }
    // An empty read means either the end or a failure; the device's error state tells which.
    if (in.error() != QFileDevice::NoError) {
        error = QString("Cannot read file %1:\n%2.").arg(QDir::toNativeSeparators(source), in.errorString());
        return false;
    }
    // No samples give an RMS of 0 instead of a division by zero.
    const double rms = samples > 0 ? std::sqrt(sum / static_cast<double>(samples)) : 0.0;
    described = header;
    // Replaces the value between a key and the next comma, so "DataLength,0," becomes
    // "DataLength,2500,". A key must stand at the start or after a comma, and one the header lacks
    // is not added. A value must hold no comma, and its backslashes must be doubled because the
    // replacement text reads them as group references; the file name is prepared that way.
    const auto set = [&described](const QString& key, const QString& value) {
        const QRegularExpression field("(^|,)" + key + ",[^,]*,");
        described.replace(field, "\\1" + key + "," + value + ",");
    };
    set("FileName", vm_waveform_file_t::header_file_name(QFile::encodeName(QFileInfo(output).fileName()))
                        .remove(',')
                        .replace("\\", "\\\\"));
    set("DataLength", QString::number(samples));
    set("RMS", QString::number(rms, 'f', 15));
    return true;
}
