// Custom constellation files and the OK check of their rows.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "ui_dialog_custom_constellation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QVector<ui_dialog_custom_constellation_t::row_t> rows;
    int line = 0;
    QString error;
    if (ui_dialog_custom_constellation_t::parse_file_text(text, rows, line, error)) {
        ui_dialog_custom_constellation_t::check_rows(rows);
        ui_dialog_custom_constellation_t::file_text(rows);
    }
    return 0;
}
