/*
 * Edits a custom constellation as a table of points with a chart that follows it. m_rows is the
 * working copy: presets, recalled files and normalised points replace it through _load, while cell
 * edits, Insert and Delete change it in place, and then the table model and the chart are refilled
 * from it. Row order is also the point order in the chart, which lets a selection pass between the
 * two by index. The view model is read once at construction and written only by OK, after the rows
 * have passed a check.
 */
#include "ui_dialog_custom_constellation.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTextStream>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "lib_common.h"
#include "lib_constellation_base.h"
#include "lib_modulation_apsk_qam.h"
#include "plib_func.h"
#include "ui_check_box.h"
#include "ui_combo_box.h"
#include "ui_constellation_chart.h"
#include "ui_constellation_scatter.h"
#include "ui_label.h"
#include "ui_line_edit.h"
#include "ui_push_button.h"
#include "ui_table_item_delegate.h"
#include "ui_table_view.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_view_box.h"
#include "vm_constellation_file.h"
#include "vm_file_util.h"
#include "vm_host.h"
#include "vm_main.h"

namespace {

// These are type numbers in the order the box lists them, with gaps, so a position is not a type:
// index 3 holds type 3, but index 4 holds type 5. Each type therefore travels as item data and is
// looked up by that data.
const int PRESET_TYPES[] = {0, 2, 4, 3, 5, 7, 8, 9, 10, 11, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23};
const char* const FILE_FILTER = "TXT Files (*.txt);;All Files (*.*)";
constexpr int LABEL_LIMIT = 256;  // from this many points on, labels would only clutter

}  // namespace

ui_dialog_custom_constellation_t::ui_dialog_custom_constellation_t(QWidget* parent)
    : ui_dialog_base_t("Custom Constellation Window", parent),
      m_presets(new ui_combo_box_t),
      m_table(new ui_table_view_t),
      m_model(new ui_constellation_table_model_t(this)),
      m_name(new ui_line_edit_t),
      m_showSymbol(new ui_check_box_t("Show Symbol")),
      m_chart(new ui_constellation_chart_t),
      m_ok(new ui_push_button_t("OK")),
      m_cancel(new ui_push_button_t("Cancel"))
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(920, 480);
    for (int type : PRESET_TYPES)
        m_presets->addItem("Preset_" + QString::fromStdString(plib_func_t::get_constellation_name(type)), type);
    m_presets->setMinimumWidth(160);
    _build_table();
    m_chart->set_square_view(false);
    m_chart->set_tick_step(0.3);
    ui_constellation_scatter_t* scatter = m_chart->get_scatter();
    scatter->set_attribute("brush_color", QColor("#71db71"));
    scatter->set_attribute("brush_color::selected", QColor("#FFD700"));
    scatter->set_attribute("brush_color::hovered", QColor(255, 255, 255, 50));
    scatter->set_attribute("point_radii", 5);
    scatter->set_attribute("text_size", 13);
    for (ui_push_button_t* b : {m_ok, m_cancel}) {
        // A QDialog's push buttons are auto-default by default, so Enter pressed while editing a
        // name could otherwise trigger OK and close the window.
        b->setAutoDefault(false);
        b->setFixedWidth(80);
    }

    auto* columns = new QHBoxLayout;
    columns->setSpacing(4);
    columns->addWidget(_build_left(), 1);
    columns->addWidget(_build_right(), 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    outer->addLayout(columns, 1);
    outer->addLayout(buttons);
    // Must come after _build_left, which creates the tool bar actions: before that, action() finds
    // nothing and returns null, and _connect uses its result unchecked.
    _connect();

    const vm_main_t* vm = vm_main_t::instance();
    if (vm->m_customConstellationData.empty()) {
        load_preset(PLIB_CONST_2ASK);
    } else {
        // The box and the chart's labels agree from the start; no preset names a table it
        // did not fill.
        _load(vm_constellation_file_t::map_to_rows(vm->m_customConstellationData), vm->m_customConstellationName, true);
        m_presets->setCurrentIndex(-1);
    }
    m_table->setFocus();
}

void ui_dialog_custom_constellation_t::_build_table()
{
    // The model has to be set before _connect runs, because setModel gives the view a new
    // selection model and _connect attaches to that one.
    m_table->setModel(m_model);
    QHeaderView* vertical = m_table->verticalHeader();
    vertical->setMinimumWidth(40);
    vertical->setDefaultSectionSize(28);
    vertical->setDefaultAlignment(Qt::AlignCenter);
    vertical->setHighlightSections(false);
    QHeaderView* horizontal = m_table->horizontalHeader();
    horizontal->setFixedHeight(28);
    horizontal->setDefaultAlignment(Qt::AlignCenter);
    horizontal->setHighlightSections(false);
    horizontal->setSectionResizeMode(QHeaderView::Stretch);
    horizontal->setMinimumSectionSize(68);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int column = 0; column < 5; ++column) {
        // Each delegate is told its column and all five report to the same slot, which uses the
        // column number to decide what an edited value means.
        auto* delegate = new ui_table_item_delegate_t(column, this);
        m_table->setItemDelegateForColumn(column, delegate);
        connect(delegate, &ui_table_item_delegate_t::sig_data_modified, this,
                &ui_dialog_custom_constellation_t::_on_table_item_modified);
    }
}

QWidget* ui_dialog_custom_constellation_t::_build_left()
{
    m_tools = new QToolBar("Tools");
    m_tools->setObjectName("CustomConstellationToolBar");
    m_tools->setFixedHeight(28);
    m_tools->setMovable(false);  // no grip: its width goes to the actions
    // These texts double as lookup keys: _connect finds the actions through action() by exact
    // text, so a renamed entry must be renamed there too.
    for (const char* text : {"Insert", "Delete", "Recall", "Save", "Normalize"})
        m_actions << m_tools->addAction(text);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_presets);
    top->addWidget(m_tools);
    auto* left = new QWidget;
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addWidget(m_table);
    return left;
}

QWidget* ui_dialog_custom_constellation_t::_build_right()
{
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addSpacing(44);
    top->addWidget(new ui_label_t("Name:"));
    top->addWidget(m_name);
    top->addSpacing(12);
    top->addWidget(m_showSymbol);
    top->addStretch(1);
    auto* right = new QWidget;
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addWidget(m_chart, 1);
    return right;
}

void ui_dialog_custom_constellation_t::_connect()
{
    connect(action("Insert"), &QAction::triggered, this, &ui_dialog_custom_constellation_t::insert_row);
    connect(action("Delete"), &QAction::triggered, this, &ui_dialog_custom_constellation_t::delete_row);
    connect(action("Recall"), &QAction::triggered, this, &ui_dialog_custom_constellation_t::_recall_from_file);
    connect(action("Save"), &QAction::triggered, this, &ui_dialog_custom_constellation_t::_save_to_file);
    connect(action("Normalize"), &QAction::triggered, this, &ui_dialog_custom_constellation_t::normalize_rows);
    // Selection runs both ways. A point picked in the chart selects the table row of the same
    // index, which in turn reports back to the chart through currentRowChanged below; an index
    // outside the rows clears the table's selection.
    connect(m_chart->get_scatter(), &ui_constellation_scatter_t::sig_point_selected, this, [this](int index) {
        if (index < 0 || index >= m_rows.size())
            m_table->clearSelection();
        else
            m_table->selectRow(index);
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = _current_row();
        action("Delete")->setEnabled(row >= 0);
        m_chart->get_scatter()->set_selected_index(row);
    });
    // QAbstractButton's clicked comes from the user's action and not from setChecked, so _load has
    // to tell the chart itself when it changes the box.
    connect(m_showSymbol, &QAbstractButton::clicked, m_chart, &ui_constellation_chart_t::set_show_symbol);
    // activated fires for a choice by the user and not for setCurrentIndex. That lets load_preset
    // select its entry, and the edits reset the box to -1, without loading a preset again.
    connect(m_presets, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { load_preset(m_presets->itemData(index).toInt()); });
    connect(m_ok, &QPushButton::clicked, this, &ui_dialog_custom_constellation_t::_on_ok_clicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    action("Delete")->setEnabled(false);
}

QWidget* ui_dialog_custom_constellation_t::action_widget(QAction* action) const
{
    return m_tools->widgetForAction(action);
}

QAction* ui_dialog_custom_constellation_t::action(const QString& text) const
{
    for (QAction* a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}




// Common way in for a whole new table. With set_labels the box and the chart are set together from
// the number of points: 255 points show their symbols, 256 do not. Without it the user's present
// choice stays, as Normalize needs. The preset box is left to the callers, since only they know
// whether the rows are a preset.
void ui_dialog_custom_constellation_t::_load(const QVector<row_t>& rows, const QString& name, bool set_labels)
{
    m_rows = rows;
    _refresh_table();
    m_name->setText(name);
    if (set_labels) {
        const bool labels = m_rows.size() < LABEL_LIMIT;
        m_showSymbol->setChecked(labels);
        m_chart->set_show_symbol(labels);
    }
    _redraw_chart();
}

void ui_dialog_custom_constellation_t::load_preset(int type)
{
    const lib_constellation_map_t map = lib_modulation_apsk_qam_t::generate_default_constellation_map(
        plib_func_t::transfer_constellation_type(type), false);
    _load(vm_constellation_file_t::map_to_rows(map), QString::fromStdString(plib_func_t::get_constellation_name(type)), true);
    // Looked up by type, not position; a type that isn't in the box gives -1 and leaves no entry
    // selected.
    m_presets->setCurrentIndex(m_presets->findData(type));
}

void ui_dialog_custom_constellation_t::_refresh_table()
{
    // Read before the model is refilled, and checked against the new m_rows. If the last of 16
    // rows was current and has just been deleted, index 15 is no longer below 15, so no row is
    // selected again.
    const int current = _current_row();
    m_model->set_rows(m_rows);
    if (current >= 0 && current < m_rows.size())
        m_table->selectRow(current);
}

void ui_dialog_custom_constellation_t::_redraw_chart()
{
    QVector<double> x, y;
    std::vector<uint32_t> symbols;
    // The three lists are filled in step, one entry per row, so that point n in the chart stays
    // row n in the table.
    for (const row_t& r : m_rows) {
        x.append(r.i);
        y.append(r.q);
        symbols.push_back(r.symbol);
    }
    m_chart->set_data(x, y, symbols);
    m_chart->plot_item()->get_view_box()->set_auto_range_x(true);
}

int ui_dialog_custom_constellation_t::_current_row() const
{
    const QModelIndex index = m_table->currentIndex();
    // The bound matters because m_rows is changed before the model: for a moment the view may
    // still point at a row that m_rows no longer has. -1 stands for no usable row.
    return index.isValid() && index.row() < m_rows.size() ? index.row() : -1;
}

void ui_dialog_custom_constellation_t::_on_table_item_modified(uint32_t row, uint32_t column, QVariant value)
{
    if (row >= static_cast<uint32_t>(m_rows.size()))
        return;
    row_t& r = m_rows[static_cast<int>(row)];
    const double v = value.toDouble();
    switch (column) {
    case ui_table_item_delegate_t::COLUMN_I: r = vm_constellation_file_t::make_row(v, r.q, r.symbol); break;
    case ui_table_item_delegate_t::COLUMN_Q: r = vm_constellation_file_t::make_row(r.i, v, r.symbol); break;
    case ui_table_item_delegate_t::COLUMN_MAG:
        r.magnitude = v;
        r.i = v * std::cos(r.phase);
        r.q = v * std::sin(r.phase);
        break;
    case ui_table_item_delegate_t::COLUMN_PHASE:
        r.phase = v * M_PI / 180.0;
        r.i = r.magnitude * std::cos(r.phase);
        r.q = r.magnitude * std::sin(r.phase);
        break;
    case ui_table_item_delegate_t::COLUMN_SYMBOL: {
        // Each symbol names one point: a number another row has is refused where it is typed.
        const uint32_t symbol = value.toUInt();
        for (int other = 0; other < m_rows.size(); ++other)
            if (other != static_cast<int>(row) && m_rows[other].symbol == symbol) {
                // The message gives the symbol in hexadecimal and counts rows from 1, so symbol 26
                // held by index 4 reads as symbol 1A of row 5.
                vm_main_t::instance()->host().show_message(
                    vm_host_t::message_t::WARNING,
                    QString("Symbol %1 is already the symbol of row %2; each point needs its own.")
                        .arg(QString::number(symbol, 16).toUpper())
                        .arg(other + 1));
                // m_rows still has the old symbol, so refilling the table from it puts the refused
                // cell back.
                _refresh_table();
                return;
            }
        r.symbol = symbol;
        break;
    }
    default: return;
    }
    m_presets->setCurrentIndex(-1);  // the table is no preset any more
    _refresh_table();
    _redraw_chart();
}

void ui_dialog_custom_constellation_t::insert_row()
{
    const int current = _current_row();
    // The new row takes the place of the current one and pushes it down; with no current row it
    // goes to the top.
    const int at = current >= 0 ? current : 0;
    const lib_constellation_map_t map = vm_constellation_file_t::rows_to_map(m_rows);
    uint32_t symbol = 0;
    // Finds the lowest free symbol, so the new point never clashes with another: symbols 0, 1 and
    // 3 give 2, and an empty table gives 0.
    while (map.count(symbol) != 0)
        ++symbol;
    m_rows.insert(at, row_t{0.0, 0.0, 0.0, 0.0, symbol});
    m_presets->setCurrentIndex(-1);
    _refresh_table();
    _redraw_chart();
}

void ui_dialog_custom_constellation_t::delete_row()
{
    const int current = _current_row();
    if (current < 0)
        return;
    // The following row moves up to this index and _refresh_table selects it, so repeated Delete
    // works its way down the table. After the last row there is nothing to move up and no row is
    // selected again.
    m_rows.remove(current);
    m_presets->setCurrentIndex(-1);
    _refresh_table();
    _redraw_chart();
}

void ui_dialog_custom_constellation_t::normalize_rows()
{
    lib_constellation_map_t map = vm_constellation_file_t::rows_to_map(m_rows);
    // Rows that share a symbol would become one point: nothing is dropped without a word.
    if (map.size() != static_cast<size_t>(m_rows.size())) {
        vm_main_t::instance()->host().show_message(
            vm_host_t::message_t::WARNING,
            QString("Rows share a symbol (%1 more rows than symbols): give each point its own symbol before Normalize.")
                .arg(m_rows.size() - static_cast<int>(map.size())));
        return;
    }
    lib_constellation_base_t::normalize(map);
    // The rows come back in the map's order, which may differ from the order in the table before.
    // The name and the Show Symbol choice are kept.
    _load(vm_constellation_file_t::map_to_rows(map), m_name->text(), false);
    m_presets->setCurrentIndex(-1);
}


void ui_dialog_custom_constellation_t::_on_ok_clicked()
{
    vm_main_t* vm = vm_main_t::instance();
    // An empty text means the rows passed. The check comes before either setter, so a refused
    // table leaves the view model as it was and the dialog open for correction.
    const QString problem = vm_constellation_file_t::check_rows(m_rows);
    if (!problem.isEmpty()) {
        vm->host().show_message(vm_host_t::message_t::WARNING, problem);
        return;
    }
    vm->set_custom_constellation(vm_constellation_file_t::rows_to_map(m_rows));
    vm->set_custom_constellation_name(m_name->text());
    accept();
}



void ui_dialog_custom_constellation_t::_save_to_file()
{
    vm_host_t& host = vm_main_t::instance()->host();
    // The constellation's own name proposed as the file's.
    const QString name = vm_file_util_t::file_name_for(m_name->text());
    const QString path =
        vm_file_util_t::get_save_file_name(host, "Save Custom Constellation", QString(), FILE_FILTER, name + ".txt");
    if (path.isEmpty())
        return;
    // Written as UTF-8, which is also how _recall_from_file decodes the bytes.
    vm_file_util_t::write_file(host, path, vm_constellation_file_t::file_text(m_rows).toUtf8());
}

void ui_dialog_custom_constellation_t::_recall_from_file()
{
    vm_host_t& host = vm_main_t::instance()->host();
    const QString path =
        vm_file_util_t::get_open_file_name(host, "Recall Custom Constellation", QString(), FILE_FILTER);
    if (path.isEmpty())
        return;
    const QByteArray bytes = vm_file_util_t::read_file(path);
    // With its length: a zero byte must not end the text early.
    const QString text = QString::fromUtf8(bytes.constData(), bytes.size());
    QVector<row_t> rows;
    int line = 0;
    QString error;
    // Parsed into a local list, so a faulty file leaves the table, name and chart as they were,
    // and the message names the file and the line.
    if (!vm_constellation_file_t::parse_file_text(text, rows, line, error)) {
        _show_recall_error(QFileInfo(path).fileName(), line, error);
        return;
    }
    // The points are the file's: so is the name (the one before would describe other points).
    _load(rows, QFileInfo(path).completeBaseName(), true);
    m_presets->setCurrentIndex(-1);
}

void ui_dialog_custom_constellation_t::_show_recall_error(const QString& file, int line, const QString& error)
{
    vm_main_t::instance()->host().show_message(
        vm_host_t::message_t::ERROR, QString("Recall file '%1' error in line %2.\n(%3)").arg(file).arg(line).arg(error));
}
