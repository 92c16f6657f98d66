#pragma once
// A header put in front of a raw sample file that may be far larger than memory: the source
// is copied in pieces into a temporary file beside the output, every read and write is
// checked, and only a complete copy becomes the output.

#include <QByteArray>
#include <QString>

class QIODevice;

class vm_header_copy_t {
public:
    static constexpr qint64 PIECE = qint64(4) << 20;

    // Writes header + source to output; false with the message for the user in error
    // ("Cannot read file ..." or "Cannot write file ..."), leaving no output behind.
    static bool copy(const QString& source, const QString& output, const QByteArray& header, QString& error);
    // The header with the fields that describe the data made true of it: FileName the
    // output's name, DataLength the source's sample count (4 bytes each), RMS that of its
    // samples read as the waveform file codes them. False (error set) when the source cannot
    // be read; the source is read once, in pieces.
    static bool describe(const QString& header, const QString& source, const QString& output, QString& described,
                         QString& error);
    // The same from an open device that should deliver `expected` bytes (-1: until its end).
    static bool copy(QIODevice& source, const QString& source_name, qint64 expected, const QString& output,
                     const QByteArray& header, QString& error);
};
