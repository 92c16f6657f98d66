#include "vm_bit_pattern.h"

#include <QFile>

#include "vm_state_file.h"

bool vm_bit_pattern_t::is_pattern(const QString& text)
{
    // One pass without branches: ten million characters take a few milliseconds.
    const ushort* p = text.utf16();
    const int n = text.size();
    bool ok = true;
    for (int i = 0; i < n; ++i)
        ok &= (p[i] | 1) == '1';
    return ok;
}

bool vm_bit_pattern_t::read_file(const QString& path, QString& bits, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {  // no text mode: line endings stay as they are
        reason = file.errorString();
        return false;
    }
    // Bytes, not decoded text: a ten-million-bit file is checked and converted in one pass each.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);  // a UTF-8 byte order mark is no character
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    bool only_bits = true;
    for (const char c : bytes)
        only_bits &= (c | 1) == '1';
    if (!only_bits) {
        reason = "it holds characters other than 0 and 1 (a Windows line ending counts)";
        return false;
    }
    if (bytes.isEmpty()) {
        reason = "it holds no bits";
        return false;
    }
    if (bytes.size() > vm_state_file_t::MAX_PATTERN_BITS) {
        reason = QString("it holds more than %1 bits").arg(vm_state_file_t::MAX_PATTERN_BITS);
        return false;
    }
    bits = QString::fromLatin1(bytes);
    return true;
}
