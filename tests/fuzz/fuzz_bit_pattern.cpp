// Bit pattern text (editor, clipboard, user files).
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

#include "ui_data_source_box.h"
#include "ui_user_pattern_text_edit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ui_user_pattern_text_edit_t::is_pattern(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    QString bits, reason;
    ui_data_source_box_t::read_bit_file(file.fileName(), bits, reason);
    return 0;
}
