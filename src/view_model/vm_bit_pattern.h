#pragma once
// Bit patterns as text: the check of typed or pasted text and the reading of a bit file
// (the characters 0 and 1, an optional UTF-8 mark and one final line feed), for the panels
// and for callers without widgets.

#include <QString>

class vm_bit_pattern_t {
public:
    // Only the characters 0 and 1 (the empty text too).
    static bool is_pattern(const QString& text);
    // The bits of a file, or why it holds none.
    static bool read_file(const QString& path, QString& bits, QString& reason);
};
