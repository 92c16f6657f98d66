// Bit pattern text (editor, clipboard, user files).
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

#include "vm_bit_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vm_bit_pattern_t::is_pattern(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    // Closing flushes the buffered bytes, so read_file, which is given only the name, finds the
    // whole input. The file object stays in scope because its destructor deletes the file.
    file.close();
    QString bits, reason;
    vm_bit_pattern_t::read_file(file.fileName(), bits, reason);
    return 0;
}
