#pragma once
// The modulation panel's multitone form: sample rate, spacing or band edges, tone count
// and the notch band. Frequencies are shown in MHz (notch in Hz) and stored in Hz.

#include <QFrame>
#include <QStringList>

#include "lib_multitone.h"

class QFormLayout;
class QLabel;
class ui_double_spin_box_t;
class ui_label_t;
class ui_spin_box_t;

class ui_multitone_info_view_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_multitone_info_view_t(QWidget* parent = nullptr);

    ui_double_spin_box_t* sample_rate_box() const { return m_sampleRate; }
    ui_double_spin_box_t* spacing_box() const { return m_spacing; }
    ui_double_spin_box_t* start_box() const { return m_start; }
    ui_double_spin_box_t* stop_box() const { return m_stop; }
    ui_spin_box_t* tone_number_box() const { return m_number; }
    ui_double_spin_box_t* notch_start_box() const { return m_notchStart; }
    ui_double_spin_box_t* notch_stop_box() const { return m_notchStop; }
    QFormLayout* form() const { return m_form; }

    // Under the form: the tones as placed ("10 tones every 250 kHz: ±250 kHz … ±2.5 MHz"),
    // then how far they were moved onto the period's lines, and a warning when tones
    // closer than a line merge. Each entry one line of the note.
    static QStringList placement_text(const lib_multitone_t::placement_t& p, bool double_side);
    QLabel* note() const { return m_note; }
    QLabel* warning() const { return m_warning; }

    void refresh();

private:
    struct row_t {
        ui_label_t* label;
        QWidget* field;
    };
    void _show_band_rows(bool band);
    void _take(const row_t& row);

    QFormLayout* m_form;
    ui_double_spin_box_t* m_sampleRate;
    ui_double_spin_box_t* m_spacing;
    ui_double_spin_box_t* m_start;
    ui_double_spin_box_t* m_stop;
    ui_spin_box_t* m_number;
    ui_double_spin_box_t* m_notchStart;
    ui_double_spin_box_t* m_notchStop;
    row_t m_spacingRow;
    row_t m_startRow;
    row_t m_stopRow;
    ui_label_t* m_notchStartLabel;
    ui_label_t* m_notchStopLabel;
    QLabel* m_note;
    QLabel* m_warning;
    int m_shownMode = -1;
};
