#pragma once
// Custom constellations as rows and as text files (one "I,Q,symbol" line a point, the
// symbol in hexadecimal): parsing, checking and writing, for the editor and any caller
// without widgets (tests, fuzzing, scripts).

#include <QString>
#include <QVector>
#include <cstdint>

#include "lib_types.h"

struct vm_constellation_row_t {
    double i;
    double q;
    double magnitude;
    double phase;  // radians
    uint32_t symbol;
};

class vm_constellation_file_t {
public:
    static vm_constellation_row_t make_row(double i, double q, uint32_t symbol);
    static lib_constellation_map_t rows_to_map(const QVector<vm_constellation_row_t>& rows);
    static QVector<vm_constellation_row_t> map_to_rows(const lib_constellation_map_t& map);
    // The OK check: the empty text when the rows form a valid constellation.
    static QString check_rows(const QVector<vm_constellation_row_t>& rows);
    // The rows of a constellation text file, or the error of its first bad line.
    static bool parse_file_text(const QString& text, QVector<vm_constellation_row_t>& rows, int& bad_line,
                                QString& error);
    static QString file_text(const QVector<vm_constellation_row_t>& rows);
};
