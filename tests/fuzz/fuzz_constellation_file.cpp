// Custom constellation files and the OK check of their rows.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "vm_constellation_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QVector<vm_constellation_row_t> rows;
    int line = 0;
    QString error;
    // Rows that parse go on to the row check and back to text. The result of check_rows is
    // ignored, so file_text also gets rows the check refuses.
    if (vm_constellation_file_t::parse_file_text(text, rows, line, error)) {
        vm_constellation_file_t::check_rows(rows);
        vm_constellation_file_t::file_text(rows);
    }
    return 0;
}
