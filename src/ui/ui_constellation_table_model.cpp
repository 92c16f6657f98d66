/*
 * Presents a list of constellation rows as a flat, five-column table. set_rows replaces the whole
 * list, and data then answers each role from it: rounded text for display, full values for editing
 * and tool tips. cell_value supplies the numbers and cell_text formats them, with the symbol
 * column handled apart as hexadecimal.
 */
#include "ui_constellation_table_model.h"

#include <QLocale>
#include <cmath>

namespace {
// The order must match the column numbers in cell_value, and the count must match the 5 in
// columnCount and headerData.
const char* const HEADERS[] = {"I", "Q", "Mag", "Phase", "Symbol"};
}

ui_constellation_table_model_t::ui_constellation_table_model_t(QObject* parent) : QAbstractTableModel(parent) {}

void ui_constellation_table_model_t::set_rows(const QVector<ui_constellation_row_t>& rows)
{
    // The list may change only between these two calls, which tell attached views to discard what
    // they know of the old rows.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int ui_constellation_table_model_t::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent reports none; Qt expects this of a table model.
    return parent.isValid() ? 0 : m_rows.size();
}

int ui_constellation_table_model_t::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

double ui_constellation_table_model_t::cell_value(const ui_constellation_row_t& row, int column)
{
    switch (column) {
    case 0: return row.i;
    case 1: return row.q;
    case 2: return row.magnitude;
    // Stored in radians and shown in degrees: pi / 2 becomes 90.
    case 3: return row.phase * 180.0 / M_PI;
    case 4: return row.symbol;
    default: return 0.0;
    }
}

QString ui_constellation_table_model_t::cell_text(const ui_constellation_row_t& row, int column)
{
    if (column == 4)
        return QString::number(row.symbol, 16).toUpper();
    double v = cell_value(row, column);
    // Round-off of a point on an axis (cos 90° = 6.1e-17) reads as the 0 it is; the tool tip
    // and the editor keep the exact value.
    if (std::abs(v) < 1e-12)
        v = 0.0;
    // Six significant digits: 0.70710678 reads 0.707107.
    return QString::number(v, 'g', 6);
}

QVariant ui_constellation_table_model_t::data(const QModelIndex& index, int role) const
{
    // A row number past the end yields an empty value instead of reading outside the list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const ui_constellation_row_t& row = m_rows[index.row()];
    if (role == Qt::DisplayRole)
        return cell_text(row, index.column());
    if (role == Qt::EditRole)  // the full value: an edit never starts from a rounded text
        return index.column() == 4 ? QVariant(row.symbol) : QVariant(cell_value(row, index.column()));
    // The shortest text that reads back as the same double, so the tip shows the exact value
    // without needless digits.
    if (role == Qt::ToolTipRole)
        return index.column() == 4 ? cell_text(row, 4)
                                   : QString::number(cell_value(row, index.column()), 'g', QLocale::FloatingPointShortest);
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignCenter);
    return QVariant();
}

QVariant ui_constellation_table_model_t::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < 5 ? QString(HEADERS[section]) : QString();
    // Row headers count from 1.
    return section + 1;
}

Qt::ItemFlags ui_constellation_table_model_t::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}
