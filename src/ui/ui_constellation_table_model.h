#pragma once
// The custom constellation editor's table: I, Q, magnitude, phase (degrees) and symbol
// (hexadecimal) of each row, read straight from the editor's row list, so that refreshing
// costs the same for four rows as for a hundred thousand.

#include <QAbstractTableModel>
#include <QVector>

#include "vm_constellation_file.h"

using ui_constellation_row_t = vm_constellation_row_t;

class ui_constellation_table_model_t : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ui_constellation_table_model_t(QObject* parent = nullptr);

    // Shows these rows from now on (a full reset of the view).
    void set_rows(const QVector<ui_constellation_row_t>& rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString cell_text(const ui_constellation_row_t& row, int column);
    // The cell's exact value (the phase in degrees, the symbol as a number).
    static double cell_value(const ui_constellation_row_t& row, int column);

private:
    QVector<ui_constellation_row_t> m_rows;
};
