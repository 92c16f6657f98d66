/*
 * Shows the view model's multitone settings as a form and sends each finished edit back to it. An
 * edit runs a small lambda that converts the box's value to Hz and calls a setter; the model's
 * sig_update_ui then leads to refresh, which rewrites ranges, values, tooltips and visible rows.
 * The view keeps no copy of the settings, only which mode's rows are in the form. For the
 * multitone type, refresh also turns the computed tone placement into a note and, when tones
 * merge, a warning.
 */
#include "ui_multitone_info_view.h"

#include <QFormLayout>
#include <QLabel>
#include <cmath>

#include "ui_double_spin_box.h"
#include "ui_label.h"
#include "ui_panel_util.h"
#include "ui_spin_box.h"
#include "ui_value_format.h"
#include "vm_main.h"

namespace {
constexpr double MHZ = 1000000.0;

// Model values are divided by the scale for display, so 2,500,000 Hz at MHZ shows as 2.5. The
// range goes first because a spin box clamps a value to the range it has at that moment, and the
// old range could cut the new value.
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
      m_notchStopLabel(new ui_label_t("Notch Stop:")),
      m_note(new QLabel),
      m_warning(new QLabel)
{
    m_note->setObjectName("MultitoneNote");
    m_warning->setObjectName("MultitoneWarning");
    m_warning->setStyleSheet("color: #f55;");
    for (QLabel* l : {m_note, m_warning})
        l->setWordWrap(true);
    for (ui_double_spin_box_t* box : {m_sampleRate, m_spacing, m_start, m_stop})
        box->setSuffix(" MHz");
    for (ui_double_spin_box_t* box : {m_notchStart, m_notchStop})
        box->setSuffix(" Hz");
    // These tooltips are fixed text; the limits the boxes enforce come from the view model in
    // refresh.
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
    m_form->addRow(m_note);
    m_form->addRow(m_warning);
    // The start and stop rows stay out of the form until _show_band_rows inserts them for band
    // mode.
    for (const row_t& row : {m_startRow, m_stopRow}) {
        row.label->hide();
        row.field->hide();
    }

    // The lambdas multiply by the same MHZ that refresh divides by, so both must change together;
    // the notch boxes work in plain Hz. Passing this as context ends the connections when the view
    // is destroyed. Only finished edits and steps commit, so the editingFinished route is not
    // triggered by setValue in refresh.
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
    // The signal only brings later changes, so the first fill is done here, after every row and
    // box exists.
    refresh();
}

QStringList ui_multitone_info_view_t::placement_text(const lib_multitone_t::placement_t& p, bool double_side)
{
    QStringList lines;
    // Nothing is written for an empty placement, and the negated test also turns away a NaN line
    // spacing. This keeps the later texts free of meaningless figures.
    if (p.tones == 0 || !(p.bin_hz > 0))
        return lines;
    const QString pm = double_side ? "\u00b1" : "";
    // A single tone has no spacing, and the general branch would divide by zero. With 5 tones from
    // 1 MHz to 3 MHz the spacing is 2 MHz / 4 = 500 kHz, an average over the placed tones.
    if (p.tones == 1)
        lines << QString("1 tone at %1%2").arg(pm, format_quantity(p.lowest_hz, "Hz"));
    else
        lines << QString("%1 tones every %2: %3%4 \u2026 %3%5")
                     .arg(p.tones)
                     .arg(format_quantity((p.highest_hz - p.lowest_hz) / double(p.tones - 1), "Hz", 4), pm,
                          format_quantity(p.lowest_hz, "Hz", 4), format_quantity(p.highest_hz, "Hz", 4));
    // Moves below a millionth of a line are rounding, not placement.
    if (p.most_moved_hz > 1e-6 * p.bin_hz)
        lines << QString("Moved up to %1 onto the %2 lines of the %3-sample period")
                     .arg(format_quantity(p.most_moved_hz, "Hz", 3), format_quantity(p.bin_hz, "Hz", 4))
                     .arg(p.points);
    // This entry must stay last and keep the word " merge": refresh recognises it by both and
    // moves it to the warning label.
    if (p.lines < p.tones)
        lines << QString("%1 tones fall on %2 line%3: tones closer than %4 merge")
                     .arg(p.tones)
                     .arg(p.lines)
                     .arg(p.lines == 1 ? "" : "s")
                     .arg(format_quantity(p.bin_hz, "Hz", 4));
    return lines;
}

void ui_multitone_info_view_t::_take(const row_t& row)
{
    // On the first call the other mode's row may not be in the form yet, and there is then nothing
    // to take out.
    if (m_form->indexOf(row.field) < 0)
        return;
    // takeRow removes the row without deleting its widgets, so they can be inserted again later.
    // They remain children of the view and would stay visible at their old place if not hidden.
    m_form->takeRow(row.field);
    row.label->hide();
    row.field->hide();
}

void ui_multitone_info_view_t::_show_band_rows(bool band)
{
    // m_shownMode starts at -1, which matches neither 0 nor 1, so the first call always arranges
    // the rows. Later refreshes in the same mode leave the layout alone.
    if (m_shownMode == static_cast<int>(band))
        return;
    m_shownMode = static_cast<int>(band);
    // The rows of the other mode leave the form; this mode's rows sit right after the
    // sample rate.
    if (band) {
        _take(m_spacingRow);
        // Row 0 is the sample rate, so indexes 1 and 2 put the band edges above the tone number.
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
    // While the notch is off its boxes are hidden and keep their last contents; they are brought
    // up to date on the refresh that shows them.
    if (notch) {
        show_range(m_notchStart, vm->m_multitoneNotchStartFreq, 1.0);
        show_range(m_notchStop, vm->m_multitoneNotchStopFreq, 1.0);
    }
    // The form above is refreshed for any modulation type, but the placement is asked for only
    // when multitone is selected.
    if (vm->m_modulationType != PLIB_MODULATOR_MULTITONE) {
        m_note->hide();
        m_warning->hide();
        return;
    }
    QStringList lines = placement_text(vm->multitone_placement(), !vm->m_multitoneSingleSide);
    // Merging needs at least two tones, so the placement line always stands before the warning and
    // remains in the note after takeLast.
    const bool merged = lines.size() > 1 && lines.back().contains(" merge");
    const QString warning = merged ? lines.takeLast() : QString();
    m_note->setText(lines.join('\n'));
    m_note->setVisible(!lines.isEmpty());
    m_warning->setText(warning);
    m_warning->setVisible(merged);
}
