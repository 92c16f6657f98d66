/*
 * Declares a group box that keeps a pointer to each control it hands out, so outside code reaches
 * the widgets through getters instead of searching the widget tree. Two stacked layouts each show
 * one page at a time, one for the options and one for the information views. The private methods
 * build and connect the controls, and update_ui is the public entry for rewriting them.
 */
#pragma once
// Modulation panel: the family (APSK & QAM, MFSK, Multitone, Custom) with its type and
// options, and beside them the family's information view (constellation, FSK tone
// table or multitone form). Every edit goes to the view model; update_ui rewrites it.

#include "ui_group_box.h"

// Only pointers are held, so the names are enough here; code that uses a widget got from a getter
// must include that widget's own header.
class QButtonGroup;
class QStackedLayout;
class ui_check_box_t;
class ui_combo_box_t;
class ui_combo_widget_t;
class ui_constellation_info_view_t;
class ui_double_spin_box_t;
class ui_line_edit_t;
class ui_mfsk_info_view_t;
class ui_multitone_info_view_t;
class ui_push_button_t;

class ui_modulation_box_t : public ui_group_box_t {
    Q_OBJECT
public:
    explicit ui_modulation_box_t(QWidget* parent = nullptr);

    // The getters are const but return non-const pointers, so a caller can change the widget
    // itself, though not which widget the panel points to.
    QButtonGroup* family_buttons() const { return m_family; }
    ui_combo_widget_t* apsk_qam_selector() const { return m_apskQam; }
    ui_combo_widget_t* mfsk_selector() const { return m_mfsk; }
    ui_combo_widget_t* multitone_mode_selector() const { return m_multitoneMode; }
    ui_line_edit_t* custom_name_edit() const { return m_customName; }
    ui_check_box_t* gray_box() const { return m_gray; }
    ui_check_box_t* show_symbol_box() const { return m_showSymbol; }
    ui_double_spin_box_t* fsk_deviation_box() const { return m_fskDeviation; }
    ui_check_box_t* notch_box() const { return m_notch; }
    ui_check_box_t* single_side_box() const { return m_singleSide; }
    ui_combo_box_t* phase_plan_box() const { return m_phasePlan; }
    ui_push_button_t* edit_constellation_button() const { return m_editConstellation; }
    QStackedLayout* option_pages() const { return m_options; }
    QStackedLayout* info_views() const { return m_infos; }
    ui_constellation_info_view_t* constellation_view() const { return m_constellationView; }
    ui_mfsk_info_view_t* mfsk_view() const { return m_mfskView; }
    ui_multitone_info_view_t* multitone_view() const { return m_multitoneView; }

public slots:
    void update_ui();

private:
    void _build_choices(QWidget* host);
    QWidget* _build_options();
    void _connect_edits();
    void _family_clicked(int id);

    // None of these pointers has a default value, so the constructor must set each one before a
    // getter is used.
    QButtonGroup* m_family;
    ui_combo_widget_t* m_apskQam;
    ui_combo_widget_t* m_mfsk;
    ui_combo_widget_t* m_multitoneMode;
    ui_line_edit_t* m_customName;
    ui_check_box_t* m_gray;
    ui_check_box_t* m_showSymbol;
    ui_double_spin_box_t* m_fskDeviation;
    ui_check_box_t* m_notch;
    ui_check_box_t* m_singleSide;
    ui_combo_box_t* m_phasePlan;
    ui_push_button_t* m_editConstellation;
    QStackedLayout* m_options;
    QStackedLayout* m_infos;
    ui_constellation_info_view_t* m_constellationView;
    ui_mfsk_info_view_t* m_mfskView;
    ui_multitone_info_view_t* m_multitoneView;
};
