#pragma once
// Cell editor of one column of the custom constellation table: a spin box with the
// column's range. A finished edit is reported with sig_data_modified instead of being
// written into the model, so the dialog applies it to its own row list.

#include <QStyledItemDelegate>

class ui_table_item_delegate_t : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum column_t { COLUMN_I, COLUMN_Q, COLUMN_MAG, COLUMN_PHASE, COLUMN_SYMBOL };

    ui_table_item_delegate_t(int column, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    void sig_data_modified(uint32_t row, uint32_t column, QVariant data);

private slots:
    void _on_editor_editing_finished();

private:
    int m_column;
    mutable int m_row = -1;
    mutable QWidget* m_editor = nullptr;
};
