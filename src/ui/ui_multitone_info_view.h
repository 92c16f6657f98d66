#pragma once
// The modulation panel's multitone form: sample rate, spacing or band edges, tone count
// and the notch band. Frequencies are shown in MHz (notch in Hz) and stored in Hz.

#include <QFrame>

class QFormLayout;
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
    int m_shownMode = -1;
};
