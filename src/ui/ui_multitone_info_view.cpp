#include "ui_multitone_info_view.h"

#include <QFormLayout>

#include "ui_double_spin_box.h"
#include "ui_label.h"
#include "ui_panel_util.h"
#include "ui_spin_box.h"
#include "vm_main.h"

namespace {
constexpr double MHZ = 1000000.0;

void show_range(ui_double_spin_box_t* box, const vm_range_t<double>& r, double scale)
{
    box->setRange(r.min / scale, r.max / scale);
    box->setValue(r.value / scale);
}
}  // namespace

ui_multitone_info_view_t::ui_multitone_info_view_t(QWidget* parent)
    : QFrame(parent),
      m_form(ui_panel_util_t::form(this)),
      m_sampleRate(new ui_double_spin_box_t),
      m_spacing(new ui_double_spin_box_t),
      m_start(new ui_double_spin_box_t),
      m_stop(new ui_double_spin_box_t),
      m_number(new ui_spin_box_t),
      m_notchStart(new ui_double_spin_box_t),
      m_notchStop(new ui_double_spin_box_t),
      m_notchStartLabel(new ui_label_t("Notch Start:")),
      m_notchStopLabel(new ui_label_t("Notch Stop:"))
{
    for (ui_double_spin_box_t* box : {m_sampleRate, m_spacing, m_start, m_stop})
        box->setSuffix(" MHz");
    for (ui_double_spin_box_t* box : {m_notchStart, m_notchStop})
        box->setSuffix(" Hz");
    m_spacing->setToolTip("0 ~ Sampling rate/1.28");
    m_start->setToolTip("0 ~ Stop Freq");
    m_stop->setToolTip("0 ~ Sampling rate/2.56");
    m_spacingRow = {new ui_label_t("Freq Spacing:"), m_spacing};
    m_startRow = {new ui_label_t("Start Freq:"), m_start};
    m_stopRow = {new ui_label_t("Stop Freq:"), m_stop};

    m_form->addRow(new ui_label_t("Sample Rate:"), m_sampleRate);
    m_form->addRow(m_spacingRow.label, m_spacingRow.field);
    m_form->addRow(new ui_label_t("Tone Number:"), m_number);
    m_form->addRow(m_notchStartLabel, m_notchStart);
    m_form->addRow(m_notchStopLabel, m_notchStop);
    for (const row_t& row : {m_startRow, m_stopRow}) {
        row.label->hide();
        row.field->hide();
    }

    vm_main_t* vm = vm_main_t::instance();
    ui_panel_util_t::commit_on_edit(this, m_sampleRate, [this, vm] { vm->set_multitone_sample_rate(m_sampleRate->value() * MHZ); });
    ui_panel_util_t::commit_on_edit(this, m_spacing, [this, vm] { vm->set_multitone_freq_spacing(m_spacing->value() * MHZ); });
    ui_panel_util_t::commit_on_edit(this, m_start, [this, vm] { vm->set_multitone_start_freq(m_start->value() * MHZ); });
    ui_panel_util_t::commit_on_edit(this, m_stop, [this, vm] { vm->set_multitone_stop_freq(m_stop->value() * MHZ); });
    ui_panel_util_t::commit_on_edit(this, m_number,
                   [this, vm] { vm->set_multitone_number(static_cast<uint32_t>(m_number->value())); });
    ui_panel_util_t::commit_on_edit(this, m_notchStart, [this, vm] { vm->set_multitone_notch_start_freq(m_notchStart->value()); });
    ui_panel_util_t::commit_on_edit(this, m_notchStop, [this, vm] { vm->set_multitone_notch_stop_freq(m_notchStop->value()); });
    connect(vm, &vm_main_t::sig_update_ui, this, &ui_multitone_info_view_t::refresh);
    refresh();
}

void ui_multitone_info_view_t::_take(const row_t& row)
{
    if (m_form->indexOf(row.field) < 0)
        return;
    m_form->takeRow(row.field);
    row.label->hide();
    row.field->hide();
}

void ui_multitone_info_view_t::_show_band_rows(bool band)
{
    if (m_shownMode == static_cast<int>(band))
        return;
    m_shownMode = static_cast<int>(band);
    // The rows of the other mode leave the form; this mode's rows sit right after the
    // sample rate.
    if (band) {
        _take(m_spacingRow);
        m_form->insertRow(1, m_startRow.label, m_startRow.field);
        m_form->insertRow(2, m_stopRow.label, m_stopRow.field);
        for (const row_t& row : {m_startRow, m_stopRow}) {
            row.label->show();
            row.field->show();
        }
    } else {
        _take(m_startRow);
        _take(m_stopRow);
        m_form->insertRow(1, m_spacingRow.label, m_spacingRow.field);
        m_spacingRow.label->show();
        m_spacingRow.field->show();
    }
}

void ui_multitone_info_view_t::refresh()
{
    const vm_main_t* vm = vm_main_t::instance();
    const auto& fs = vm->m_multitoneSampleRate;
    show_range(m_sampleRate, fs, MHZ);
    m_sampleRate->setToolTip(QString("%1 ~ %2 MHz").arg(fs.min / MHZ).arg(fs.max / MHZ));
    show_range(m_spacing, vm->m_multitoneFreqSpacing, MHZ);
    show_range(m_start, vm->m_multitoneStartFreq, MHZ);
    show_range(m_stop, vm->m_multitoneStopFreq, MHZ);
    const auto& n = vm->m_multitoneNumber;
    m_number->setRange(static_cast<int>(n.min), static_cast<int>(n.max));
    m_number->setValue(static_cast<int>(n.value));
    m_number->setToolTip(QString("%1 ~ %2").arg(n.min).arg(n.max));
    _show_band_rows(vm->m_multitoneMode);
    const bool notch = vm->m_multitoneNotchEnable;
    for (QWidget* w : {static_cast<QWidget*>(m_notchStartLabel), static_cast<QWidget*>(m_notchStart),
                       static_cast<QWidget*>(m_notchStopLabel), static_cast<QWidget*>(m_notchStop)})
        w->setVisible(notch);
    if (notch) {
        show_range(m_notchStart, vm->m_multitoneNotchStartFreq, 1.0);
        show_range(m_notchStop, vm->m_multitoneNotchStopFreq, 1.0);
    }
}
