#include "ui_constellation_table_model.h"

#include <cmath>

namespace {
const char* const HEADERS[] = {"I", "Q", "Mag", "Phase", "Symbol"};
}

ui_constellation_table_model_t::ui_constellation_table_model_t(QObject* parent) : QAbstractTableModel(parent) {}

void ui_constellation_table_model_t::set_rows(const QVector<ui_constellation_row_t>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int ui_constellation_table_model_t::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ui_constellation_table_model_t::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QString ui_constellation_table_model_t::cell_text(const ui_constellation_row_t& row, int column)
{
    switch (column) {
    case 0: return QString::number(row.i, 'g', 6);
    case 1: return QString::number(row.q, 'g', 6);
    case 2: return QString::number(row.magnitude, 'g', 6);
    case 3: return QString::number(row.phase * 180.0 / M_PI, 'g', 6);
    case 4: return QString::number(row.symbol, 16).toUpper();
    default: return QString();
    }
}

QVariant ui_constellation_table_model_t::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell_text(m_rows[index.row()], index.column());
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
    return section + 1;
}

Qt::ItemFlags ui_constellation_table_model_t::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}
