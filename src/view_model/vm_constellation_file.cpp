/*
 * Moves constellation points between rows, the library's symbol-to-point map and comma-separated
 * text. Text enters through parse_file_text, which judges one line at a time; check_rows then
 * judges the rows as a set, and rows_to_map passes them on. The way back is map_to_rows and
 * file_text. Parsing accepts repeated or too large symbols, so run check_rows before using parsed
 * rows.
 */
#include "vm_constellation_file.h"

#include <QStringList>
#include <cmath>

#include "lib_common.h"
#include "lib_constellation_base.h"

vm_constellation_row_t vm_constellation_file_t::make_row(double i, double q, uint32_t symbol)
{
    return {i, q, std::hypot(i, q), std::atan2(q, i), symbol};
}

lib_constellation_map_t vm_constellation_file_t::rows_to_map(const QVector<vm_constellation_row_t>& rows)
{
    lib_constellation_map_t map;
    for (const vm_constellation_row_t& r : rows)
        map[r.symbol] = lib_cplx_t(r.i, r.q);  // a later row with the same symbol wins
    return map;
}

QVector<vm_constellation_row_t> vm_constellation_file_t::map_to_rows(
    const lib_constellation_map_t& map)
{
    QVector<vm_constellation_row_t> rows;
    for (const auto& [symbol, point] : map)
        rows.append(make_row(point.real(), point.imag(), symbol));
    return rows;
}

QString vm_constellation_file_t::check_rows(const QVector<vm_constellation_row_t>& rows)
{
    const int n = rows.size();
    if (!lib_common_t::is_power_of_two(static_cast<unsigned>(n)))
        return QString("The number of constellation symbols must be the power of 2.\nCurrent symbol number is %1.")
            .arg(n);
    // Distinct symbols that are all below n must be exactly 0 to n-1, so no search for gaps is
    // needed. With symbols 0, 1, 2, 4 the row with 4 is refused, the range being 0 to 3.
    for (int k = 0; k < n; ++k) {
        const uint32_t s = rows[k].symbol;
        for (int j = 0; j < k; ++j)
            if (rows[j].symbol == s)
                return QString("Duplicate symbol definition of <%1> exists.").arg(s);
        if (s >= static_cast<uint32_t>(n))
            return QString("The definition of symbol <%1> is out of range.\nValid range: (0 ~ %2)").arg(s).arg(n - 1);
    }
    // Must follow the duplicate symbol check, since the map keeps just one row per symbol.
    if (lib_constellation_base_t::check_constellation_map_validity(rows_to_map(rows)) == -4)
        return "Duplicate IQ definition exists.";
    return QString();
}

QString vm_constellation_file_t::file_text(const QVector<vm_constellation_row_t>& rows)
{
    QString text;
    for (const vm_constellation_row_t& r : rows)
        text += QString("%1,%2,%3\n").arg(r.i).arg(r.q).arg(QString::number(r.symbol, 16));
    return text;
}

bool vm_constellation_file_t::parse_file_text(const QString& text, QVector<vm_constellation_row_t>& rows, int& bad_line,
                                                       QString& error)
{
    rows.clear();
    const QStringList lines = text.split('\n');
    for (int k = 0; k < lines.size(); ++k) {
        QString line = lines[k];
        if (line.endsWith('\r'))
            line.chop(1);
        // The newline that ends the text leaves an empty last piece.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(',');
        // The index counts from 0 and includes blank lines.
        bad_line = k;
        if (fields.size() != 3) {
            error = "Incomplete data";
            return false;
        }
        bool ok_i = false, ok_q = false, ok_s = false;
        // Not-a-number and infinite values parse but make no point.
        const double i = fields[0].trimmed().toDouble(&ok_i);
        if (!ok_i || !std::isfinite(i)) {
            error = "Value 'I' parse error";
            return false;
        }
        const double q = fields[1].trimmed().toDouble(&ok_q);
        if (!ok_q || !std::isfinite(q)) {
            error = "Value 'Q' parse error";
            return false;
        }
        const uint32_t symbol = fields[2].trimmed().toUInt(&ok_s, 16);
        if (!ok_s) {
            error = "Value 'Symbol' parse error";
            return false;
        }
        rows.append(make_row(i, q, symbol));
    }
    return true;
}
