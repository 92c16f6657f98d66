#pragma once
// Filter panel: pulse-shaping filter type, its roll-off or BT, its length and the
// oversampling ratio. Shows the view model's ranges and hides what does not apply.

#include "ui_group_box.h"

class QStackedLayout;
class ui_check_box_t;
class ui_combo_box_t;
class ui_dialog_impairments_t;
class ui_dialog_time_structure_t;
class ui_push_button_t;
class ui_double_spin_box_t;
class ui_label_t;
class ui_spin_box_t;
class vm_main_t;

class ui_filter_box_t : public ui_group_box_t {
public:
    explicit ui_filter_box_t(QWidget* parent = nullptr);

    ui_combo_box_t* type_selector() const { return m_type; }
    ui_label_t* alpha_caption() const { return m_alphaCaption; }
    ui_double_spin_box_t* alpha_box() const { return m_alpha; }
    ui_label_t* length_caption() const { return m_lengthCaption; }
    ui_spin_box_t* length_box() const { return m_length; }
    ui_spin_box_t* oversampling_box() const { return m_oversampling; }
    QStackedLayout* pages() const { return m_pages; }

    void update_ui();
    // Opens the impairments window (one for the panel's life).
    void show_impairments();
    // Opens the bursts, frames and markers window (one for the panel's life).
    void show_time_structure();
    ui_dialog_time_structure_t* time_structure_dialog() const { return m_timeDialog; }
    ui_check_box_t* bursts_switch() const { return m_bursts; }
    ui_check_box_t* impairments_switch() const { return m_impairments; }
    ui_dialog_impairments_t* impairments_dialog() const { return m_impairmentsDialog; }
    ui_check_box_t* crest_switch() const { return m_crest; }
    ui_double_spin_box_t* crest_target_box() const { return m_crestTarget; }
    ui_label_t* crest_achieved() const { return m_crestAchieved; }
    // What the last Update's crest-factor reduction reached, for the label beside the target.
    static QString achieved_text(const vm_main_t& vm);

private:
    ui_combo_box_t* m_type;
    ui_label_t* m_alphaCaption;
    ui_double_spin_box_t* m_alpha;
    ui_label_t* m_lengthCaption;
    ui_spin_box_t* m_length;
    ui_spin_box_t* m_oversampling;
    QStackedLayout* m_pages;
    ui_check_box_t* m_impairments;
    ui_push_button_t* m_editImpairments;
    ui_dialog_impairments_t* m_impairmentsDialog = nullptr;
    ui_check_box_t* m_bursts;
    ui_push_button_t* m_editBursts;
    ui_dialog_time_structure_t* m_timeDialog = nullptr;
    ui_check_box_t* m_crest;
    ui_double_spin_box_t* m_crestTarget;
    ui_label_t* m_crestAchieved;

    void _show_achieved();
};
