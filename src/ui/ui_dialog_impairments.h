#pragma once

#include "lib_impairments_config.h"
// The impairments of the design, in engineering units: a window beside the main one that
// edits the view model's settings as the panels do (each change marks the design changed)
// and shows what they amount to: the frequency offset as applied, the carrier leakage and,
// after Update, the RMS phase jitter of the realisation.

#include "ui_dialog_base.h"

class QLabel;
class ui_check_box_t;
class ui_combo_box_t;
class ui_double_spin_box_t;
class ui_label_t;
class ui_line_edit_t;

class ui_dialog_impairments_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    // The RMS phase jitter as the dialog shows it: a dash until an Update measured it, and a
    // word instead of a figure once the phase is spread too far for one to mean anything.
    static QString jitter_text(const lib_impairments_result_t& r, bool phase_noise);
    explicit ui_dialog_impairments_t(QWidget* parent = nullptr);

    void update_ui();

    ui_check_box_t* master() const { return m_enable; }
    ui_check_box_t* noise() const { return m_noise; }
    ui_double_spin_box_t* noise_level() const { return m_noiseLevel; }
    ui_double_spin_box_t* frequency_offset() const { return m_frequencyOffset; }
    ui_line_edit_t* profile() const { return m_profile; }
    ui_line_edit_t* seed() const { return m_seed; }
    ui_label_t* applied_offset() const { return m_appliedOffset; }
    ui_label_t* leakage() const { return m_leakage; }
    ui_label_t* jitter() const { return m_jitter; }
    // Why the last typed profile or seed was not taken; hidden when it was.
    QLabel* refusal() const { return m_refusal; }

private:
    ui_double_spin_box_t* _number(double lo, double hi, int decimals, const QString& unit);
    void _connect();
    void _say(const QString& text);

    ui_check_box_t* m_enable;
    ui_check_box_t* m_noise;
    ui_combo_box_t* m_noiseReference;
    ui_double_spin_box_t* m_noiseLevel;
    ui_double_spin_box_t* m_gain;
    ui_double_spin_box_t* m_skew;
    ui_double_spin_box_t* m_iOffset;
    ui_double_spin_box_t* m_qOffset;
    ui_label_t* m_leakage;
    ui_double_spin_box_t* m_frequencyOffset;
    ui_label_t* m_appliedOffset;
    ui_check_box_t* m_phaseNoise;
    ui_line_edit_t* m_profile;
    ui_label_t* m_jitter;
    ui_line_edit_t* m_seed;
    QLabel* m_refusal;
};
