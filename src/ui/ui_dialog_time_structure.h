#pragma once
// The time structure of the design: the frame's fields (a table, one row a field), the
// frames and slots, the bursts' ramps, guard and levels, and the four marker channels.
// Edits the view model's settings as the panels do; a text the model refuses is said
// beside the fields, and a structure that does not fit the design is said below them.

#include <QMap>
#include <array>

#include "ui_dialog_base.h"

class QLabel;
class QTableWidget;
class ui_check_box_t;
class ui_combo_box_t;
class ui_double_spin_box_t;
class ui_line_edit_t;
class ui_spin_box_t;

class ui_dialog_time_structure_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    static constexpr int FIELD_COLUMNS = 9;
    explicit ui_dialog_time_structure_t(QWidget* parent = nullptr);

    void update_ui();
    // The fields text of the table's rows (empty cells leave the field's default).
    QString fields_text() const;
    // A marker channel's text from its rules, polarity, delay and purpose.
    QString marker_text(int channel) const;

    ui_check_box_t* master() const { return m_enable; }
    QTableWidget* fields() const { return m_fields; }
    ui_double_spin_box_t* ramp() const { return m_ramp; }
    ui_double_spin_box_t* guard() const { return m_guard; }
    ui_line_edit_t* slots_edit() const { return m_slots; }
    ui_line_edit_t* marker_rules(int channel) const { return m_rules[size_t(channel)]; }
    ui_spin_box_t* marker_delay(int channel) const { return m_delay[size_t(channel)]; }
    QLabel* problem() const { return m_problem; }

private:
    QWidget* _burst_group();
    QWidget* _marker_group();
    void _connect();
    void _commit_fields();
    void _commit_marker(int channel);
    void _show_fields(const QString& text);
    void _show_marker(int channel, const QString& text);
    void _say(const QString& key, const QString& refusal);
    void _show_problem();

    ui_check_box_t* m_enable;
    QTableWidget* m_fields;
    ui_spin_box_t* m_frames;
    ui_line_edit_t* m_slots;
    ui_double_spin_box_t* m_ramp;
    ui_combo_box_t* m_rampUnit;
    ui_combo_box_t* m_shape;
    ui_double_spin_box_t* m_bt;
    ui_combo_box_t* m_placement;
    ui_double_spin_box_t* m_guard;
    ui_combo_box_t* m_guardUnit;
    ui_check_box_t* m_offZero;
    ui_double_spin_box_t* m_offLevel;
    ui_double_spin_box_t* m_level;
    ui_combo_box_t* m_tails;
    ui_double_spin_box_t* m_center;
    std::array<ui_line_edit_t*, 4> m_rules{};
    std::array<ui_combo_box_t*, 4> m_polarity{};
    std::array<ui_spin_box_t*, 4> m_delay{};
    std::array<ui_combo_box_t*, 4> m_purpose{};
    QLabel* m_problem;
    QMap<QString, QString> m_refusals;  // setting key to why its typed text was not taken
    bool m_showing = false;  // the widgets are being set from the model: no commits
};
