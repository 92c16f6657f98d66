/*
 * Edits a table cell in a spin box without letting the view write to the model. createEditor
 * builds a box for the delegate's column and remembers its row, setEditorData fills it from the
 * model, and the finished edit leaves as sig_data_modified. setModelData is empty on purpose, as
 * the base class would store the value itself. One open editor is tracked at a time, in m_row and
 * m_editor.
 */
#include "ui_table_item_delegate.h"

#include "ui_double_spin_box.h"
#include "ui_spin_box.h"

namespace {

// Shows and reads its value in hexadecimal, as the symbol column does.
class hex_spin_box_t : public ui_spin_box_t {
public:
    explicit hex_spin_box_t(QWidget* parent) : ui_spin_box_t(parent)
    {
        setDisplayIntegerBase(16);
        setButtonSymbols(QAbstractSpinBox::NoButtons);  // a cell has no room for arrows
    }
};

// A cell's value with every digit it has, in the shortest form ("0.0044", not "0.004400").
class value_spin_box_t : public ui_double_spin_box_t {
public:
    explicit value_spin_box_t(QWidget* parent) : ui_double_spin_box_t(parent)
    {
        // The box rounds its value to this many decimals; with QDoubleSpinBox's default of two,
        // 0.0044 would become 0.
        setDecimals(15);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    QString textFromValue(double value) const override
    {
        // Fixed-point (the box reads no exponent), without the zeros that say nothing.
        QString text = locale().toString(value, 'f', decimals());
        const QChar point = locale().decimalPoint();
        if (text.contains(point)) {
            while (text.endsWith('0'))
                text.chop(1);
            // A whole number loses its decimal point too: 5 is printed with fifteen zeros, trimmed
            // to "5." and then to "5".
            if (text.endsWith(point))
                text.chop(1);
        }
        // A tiny negative value that rounds to zero at 15 decimals is trimmed to "-0".
        return text == "-0" ? QString("0") : text;
    }
};

}  // namespace

ui_table_item_delegate_t::ui_table_item_delegate_t(int column, QObject* parent)
    : QStyledItemDelegate(parent), m_column(column)
{
}

QWidget* ui_table_item_delegate_t::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex& index) const
{
    QAbstractSpinBox* editor = nullptr;
    if (m_column == COLUMN_SYMBOL) {
        auto* box = new hex_spin_box_t(parent);
        box->setRange(0, 10000);
        editor = box;
    } else {
        auto* box = new value_spin_box_t(parent);
        if (m_column == COLUMN_MAG)
            box->setRange(0, 1e9);
        else if (m_column == COLUMN_PHASE)
            box->setRange(-180, 180);
        else
            box->setRange(-1e9, 1e9);
        editor = box;
    }
    // editingFinished carries neither row nor editor, so both are kept for the slot; they are
    // mutable because this method is const.
    m_row = index.row();
    m_editor = editor;
    connect(editor, &QAbstractSpinBox::editingFinished, this, &ui_table_item_delegate_t::_on_editor_editing_finished);
    return editor;
}

void ui_table_item_delegate_t::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* symbol = qobject_cast<ui_spin_box_t*>(editor))
        symbol->setValue(value.toInt());
    else if (auto* number = qobject_cast<ui_double_spin_box_t*>(editor))
        number->setValue(value.toDouble());
}

void ui_table_item_delegate_t::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The dialog owns the values: it rebuilds the table from its rows after sig_data_modified.
}

void ui_table_item_delegate_t::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                    const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void ui_table_item_delegate_t::_on_editor_editing_finished()
{
    // A box can report the end of editing twice, on Enter and again when it loses focus; after the
    // first report m_row is -1 and the second stops here.
    if (m_row < 0 || m_editor == nullptr || sender() != m_editor)
        return;
    QVariant value;
    if (auto* symbol = qobject_cast<ui_spin_box_t*>(m_editor))
        value = symbol->value();
    else if (auto* number = qobject_cast<ui_double_spin_box_t*>(m_editor))
        value = number->value();
    const auto row = static_cast<uint32_t>(m_row);
    QWidget* editor = m_editor;
    // Cleared before closeEditor, since closing takes the focus from the box and can call this
    // slot again.
    m_row = -1;
    m_editor = nullptr;
    emit closeEditor(editor);
    emit sig_data_modified(row, static_cast<uint32_t>(m_column), value);
}
