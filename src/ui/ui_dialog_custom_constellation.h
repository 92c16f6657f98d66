#pragma once
// The custom constellation editor: a table of points (I, Q, magnitude, phase, symbol)
// beside a live chart, presets from the standard types, Insert/Delete, save and recall
// as a text file, RMS normalisation, and a validity check before OK hands the points
// and the name to the view model. Cancel discards everything.

#include <QVector>

#include "lib_types.h"
#include "ui_constellation_table_model.h"
#include "ui_dialog_base.h"

class QAction;
class QToolBar;
class ui_check_box_t;
class ui_combo_box_t;
class ui_constellation_chart_t;
class ui_line_edit_t;
class ui_push_button_t;
class ui_table_view_t;

class ui_dialog_custom_constellation_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    using row_t = ui_constellation_row_t;

    explicit ui_dialog_custom_constellation_t(QWidget* parent = nullptr);

    const QVector<row_t>& rows() const { return m_rows; }

    ui_combo_box_t* preset_selector() const { return m_presets; }
    ui_table_view_t* table() const { return m_table; }
    ui_constellation_table_model_t* model() const { return m_model; }
    ui_line_edit_t* name_edit() const { return m_name; }
    ui_check_box_t* show_symbol_box() const { return m_showSymbol; }
    ui_constellation_chart_t* chart() const { return m_chart; }
    const QList<QAction*>& tool_bar_actions() const { return m_actions; }
    QWidget* action_widget(QAction* action) const;
    QAction* action(const QString& text) const;
    ui_push_button_t* ok_button() const { return m_ok; }

    void load_preset(int type);
    void insert_row();
    void delete_row();
    void normalize_rows();

public slots:

private:
    void _build_table();
    QWidget* _build_left();
    QWidget* _build_right();
    void _connect();
    void _load(const QVector<row_t>& rows, const QString& name, bool set_labels);
    void _refresh_table();
    void _redraw_chart();
    int _current_row() const;
    void _save_to_file();
    void _recall_from_file();
    void _show_recall_error(const QString& file, int line, const QString& error);

    QVector<row_t> m_rows;
    ui_combo_box_t* m_presets;
    QList<QAction*> m_actions;
    QToolBar* m_tools = nullptr;
    ui_table_view_t* m_table;
    ui_constellation_table_model_t* m_model;
    ui_line_edit_t* m_name;
    ui_check_box_t* m_showSymbol;
    ui_constellation_chart_t* m_chart;
    ui_push_button_t* m_ok;
    ui_push_button_t* m_cancel;

private:
    friend struct qt_test_access_t;  // the tests' window on these steps
    void _on_table_item_modified(uint32_t row, uint32_t column, QVariant value);
    void _on_ok_clicked();
};
