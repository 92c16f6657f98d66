#pragma once
// File > Export With Profile: the export profiles to choose from, and for the current design
// what the chosen one makes of it (the length, the repetitions, the bytes, the headroom, what
// the file holds) before a file is named; Export asks for the file and writes it.

#include <vector>

#include "ui_dialog_base.h"
#include "vm_export_profile.h"

class QLabel;
class ui_combo_box_t;
class ui_push_button_t;

class ui_dialog_export_profile_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    explicit ui_dialog_export_profile_t(QWidget* parent = nullptr);

    ui_combo_box_t* profile_selector() const { return m_selector; }
    QLabel* plan_label() const { return m_plan; }
    ui_push_button_t* export_button() const { return m_export; }
    // "4096 samples (4 repetitions of 1024), 16 KiB, headroom 0 dB" for the chosen profile,
    // or why it cannot be met.
    QString plan_text() const;
    // Writes the design to path with the chosen profile; false (and a warning box) on failure.
    bool export_to(const QString& path);

private:
    void _show_plan();
    void _export();

    std::vector<vm_export_profile_t> m_profiles;
    ui_combo_box_t* m_selector;
    QLabel* m_plan;
    ui_push_button_t* m_export;
};
