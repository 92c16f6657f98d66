/*
 * Edits the impairment settings kept in vm_main_t and shows figures derived from them. Values pass
 * in a circle: an edit calls a setter of the view model, and the model's signals call update_ui(),
 * which fills the widgets from the model again. The check boxes and the combo box are heard
 * through clicked and activated, which Qt emits for user actions only, so a refresh does not come
 * back as an edit. The two free text fields are checked when editing finishes, and a refusal is
 * shown in a label of its own.
 */
#include "ui_dialog_impairments.h"

#include <QFormLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <cmath>

#include "ui_push_button.h"

#include "ui_check_box.h"
#include "ui_combo_box.h"
#include "ui_double_spin_box.h"
#include "ui_label.h"
#include "ui_line_edit.h"
#include "ui_panel_util.h"
#include "vm_main.h"
#include "vm_vocabulary.h"

// The tests run from "no figure" to "no meaningful figure" to the number itself. The limit is
// exclusive: 60.0 is still printed as "60.000 °", anything above it gives the words. The finite
// test comes first because a NaN would pass the comparison with 60 and be printed.
QString ui_dialog_impairments_t::jitter_text(const lib_impairments_result_t& r, bool phase_noise)
{
    if (!r.applied || !phase_noise || !std::isfinite(r.phase_jitter_deg))
        return QString::fromUtf8("\u2013");  // nothing measured yet
    // Beyond a radian or so the phase wraps and an RMS in degrees says nothing more.
    if (r.phase_jitter_deg > 60.0)
        return QString::fromUtf8("> 60 \u00b0 (the phase is spread over the whole circle: no meaningful figure)");
    return QString::fromUtf8("%1 \u00b0").arg(r.phase_jitter_deg, 0, 'f', 3);
}

ui_dialog_impairments_t::ui_dialog_impairments_t(QWidget* parent)
    : ui_dialog_base_t("Impairments", parent),
      m_enable(new ui_check_box_t("Impairments on")),
      m_noise(new ui_check_box_t("Noise")),
      m_noiseReference(new ui_combo_box_t),
      m_noiseLevel(_number(-50, 200, 2, " dB")),
      m_gain(_number(-10, 10, 3, " dB")),
      m_skew(_number(-45, 45, 3, " °")),
      m_iOffset(_number(-100, 100, 3, " %")),
      m_qOffset(_number(-100, 100, 3, " %")),
      m_leakage(new ui_label_t),
      m_frequencyOffset(_number(-5e5, 5e5, 3, " Hz")),
      m_appliedOffset(new ui_label_t),
      m_phaseNoise(new ui_check_box_t("Phase noise")),
      m_profile(new ui_line_edit_t),
      m_jitter(new ui_label_t),
      m_seed(new ui_line_edit_t),
      m_refusal(new QLabel)
{
    m_refusal->setObjectName("ImpairmentsRefusal");
    m_refusal->setStyleSheet("color: #f55;");
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    for (const vm_word_t& reference : vm_vocabulary_t::noise_references())
        m_noiseReference->addItem(reference.label, reference.code);
    m_profile->setToolTip("Up to four offset:level points in Hz and dBc/Hz, such as "
                          "1000:-80;10000:-90;100000:-110;1000000:-130");
    // Twenty digits is the length of the largest 64-bit number, but the pattern also lets through
    // larger ones such as 99999999999999999999; the handler in _connect() catches those. An empty
    // field does not match, so it is not committed.
    m_seed->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{1,20}"), m_seed));
    m_seed->setToolTip("0: from the clock; any other number gives the same file every time");

    QFormLayout* form = ui_panel_util_t::form(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->addRow(m_enable);
    form->addRow(m_noise);
    form->addRow(new ui_label_t("Noise Reference:"), m_noiseReference);
    form->addRow(new ui_label_t("Noise Level:"), m_noiseLevel);
    form->addRow(new ui_label_t("I/Q Gain Imbalance:"), m_gain);
    form->addRow(new ui_label_t("Quadrature Skew:"), m_skew);
    form->addRow(new ui_label_t("I Offset:"), m_iOffset);
    form->addRow(new ui_label_t("Q Offset:"), m_qOffset);
    form->addRow(new ui_label_t("Carrier Leakage:"), m_leakage);
    form->addRow(new ui_label_t("Frequency Offset:"), m_frequencyOffset);
    form->addRow(new ui_label_t("Applied Offset:"), m_appliedOffset);
    form->addRow(m_phaseNoise);
    form->addRow(new ui_label_t("Phase Noise Profile:"), m_profile);
    form->addRow(new ui_label_t("RMS Phase Jitter:"), m_jitter);
    form->addRow(new ui_label_t("Random Seed:"), m_seed);
    form->addRow(m_refusal);
    // A way out that is not the title bar's, clear of the last row.
    auto* close = new ui_push_button_t("Close");
    close->setObjectName("ImpairmentsClose");
    close->setFixedWidth(80);
    close->setAutoDefault(false);  // Return in a field commits the field, it does not close
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    form->addItem(new QSpacerItem(0, 8));
    form->addRow(nullptr, close);
    form->setAlignment(close, Qt::AlignRight);
    // A height of 0 is raised to the least the layout needs.
    resize(500, 0);

    _connect();
    update_ui();
}

ui_double_spin_box_t* ui_dialog_impairments_t::_number(double lo, double hi, int decimals, const QString& unit)
{
    auto* box = new ui_double_spin_box_t;
    // Decimals go before the range because QDoubleSpinBox rounds the bounds to the decimals in
    // force: with the default of two, a bound of 0.125 would become 0.13.
    box->setDecimals(decimals);
    box->setRange(lo, hi);
    box->setSuffix(unit);
    box->setToolTip(QString("%1 ~ %2").arg(lo).arg(hi));
    return box;
}

void ui_dialog_impairments_t::_connect()
{
    vm_main_t* vm = vm_main_t::instance();
    connect(m_enable, &QCheckBox::clicked, this, [vm](bool on) { vm->set_impairments_enable(on); });
    connect(m_noise, &QCheckBox::clicked, this, [vm](bool on) { vm->set_noise_enable(on); });
    connect(m_phaseNoise, &QCheckBox::clicked, this, [vm](bool on) { vm->set_phase_noise_enable(on); });
    // The item's data, not its position, is what the setter receives.
    connect(m_noiseReference, QOverload<int>::of(&QComboBox::activated), this,
            [this, vm](int i) { vm->set_noise_reference(m_noiseReference->itemData(i).toInt()); });
    // Takes the setter as a member pointer, so each spin box needs one line. The value is read
    // when the commit happens, not when the connection is made.
    const auto commit = [this](ui_double_spin_box_t* box, void (vm_main_t::*set)(double)) {
        ui_panel_util_t::commit_on_edit(this, box, [box, set] { (vm_main_t::instance()->*set)(box->value()); });
    };
    commit(m_noiseLevel, &vm_main_t::set_noise_level);
    commit(m_gain, &vm_main_t::set_iq_gain_imbalance);
    commit(m_skew, &vm_main_t::set_iq_quadrature_skew);
    commit(m_iOffset, &vm_main_t::set_i_offset);
    commit(m_qOffset, &vm_main_t::set_q_offset);
    commit(m_frequencyOffset, &vm_main_t::set_frequency_offset);
    // A profile that does not parse is refused: the model's text comes back.
    // Said beside the fields, not just put back.
    connect(m_profile, &QLineEdit::editingFinished, this, [this, vm] {
        const QString typed = m_profile->text();
        const QString error = vm_main_t::phase_noise_profile_error(typed);
        _say(error.isEmpty() ? QString() : QString("Phase noise profile \"%1\" not taken: %2.").arg(typed, error));
        // The setter is called even for a text that was refused above. update_ui() then writes the
        // model's text back, but not while the field has the focus, so after Return the typed text
        // stays until the focus leaves.
        vm->set_phase_noise_profile(typed);
        update_ui();
    });
    // toULongLong() fails above 2^64 - 1. A seed of 18446744073709551616 therefore leaves the
    // model's seed alone and only shows the refusal.
    connect(m_seed, &QLineEdit::editingFinished, this, [this, vm] {
        bool ok = false;
        const qulonglong seed = m_seed->text().toULongLong(&ok);
        _say(ok ? QString() : QString("Random seed %1 not taken: at most 18446744073709551615.").arg(m_seed->text()));
        if (ok)
            vm->set_random_seed(seed);
        update_ui();
    });
    connect(vm, &vm_main_t::sig_update_ui, this, &ui_dialog_impairments_t::update_ui);
    // Needed besides sig_update_ui because the jitter is a result of the generated waveform, not a
    // setting.
    connect(vm, &vm_main_t::sig_update_waveform_data, this, &ui_dialog_impairments_t::update_ui);
}

// One label serves both the profile and the seed, so the later commit replaces or clears the
// message of the earlier one.
void ui_dialog_impairments_t::_say(const QString& text)
{
    m_refusal->setText(text);
    m_refusal->setVisible(!text.isEmpty());
}

// Copies in one direction, from the model to the widgets. The two text fields are left out while
// they have the focus, or a refresh would overwrite half-typed input.
void ui_dialog_impairments_t::update_ui()
{
    const vm_main_t* vm = vm_main_t::instance();
    m_enable->setChecked(vm->m_impairmentsEnable);
    m_noise->setChecked(vm->m_noiseEnable);
    const bool symbols = vm->m_modulationType != PLIB_MODULATOR_MULTITONE;
    // The stored code is used as the item's index, so the codes must count up from 0 in the order
    // of the vocabulary. For multitone, item 0 is only displayed: the model keeps its choice,
    // which shows again when the modulation changes.
    m_noiseReference->setCurrentIndex(symbols ? vm->m_noiseReference : 0);
    m_noiseReference->setEnabled(symbols);  // multitone has no symbols: SNR only
    m_noiseLevel->setValue(vm->m_noiseLevel.value);
    m_gain->setValue(vm->m_iqGainImbalance.value);
    m_skew->setValue(vm->m_iqQuadratureSkew.value);
    m_iOffset->setValue(vm->m_iOffset.value);
    m_qOffset->setValue(vm->m_qOffset.value);
    // The offsets are percentages, so their squares are divided by 100^2 to get a power ratio. I =
    // 3 and Q = 4 give 25 / 10000 = 0.0025, which is -26.02 dBc. With both at zero the logarithm
    // would be minus infinity, hence the word "none".
    const double share = (vm->m_iOffset.value * vm->m_iOffset.value + vm->m_qOffset.value * vm->m_qOffset.value) / 1e4;
    m_leakage->set_text(share > 0 ? QString("%1 dBc").arg(10 * std::log10(share), 0, 'f', 2) : QString("none"));
    const auto& f = vm->m_frequencyOffset;
    // The limits come from the model and can move, so they are set before the value; a value
    // outside the old range would be clamped.
    m_frequencyOffset->setRange(f.min, f.max);
    m_frequencyOffset->setToolTip(QString("%1 ~ %2 Hz").arg(f.min).arg(f.max));
    m_frequencyOffset->setValue(f.value);
    // Whole cycles mean steps of one over the waveform's duration: a waveform of 1 ms allows
    // multiples of 1000 Hz, so this figure can differ from the offset entered above.
    m_appliedOffset->set_text(QString("%1 Hz (whole cycles over the waveform)").arg(vm->applied_frequency_offset(), 0, 'f', 3));
    m_phaseNoise->setChecked(vm->m_phaseNoiseEnable);
    if (!m_profile->hasFocus())
        m_profile->setText(vm->m_phaseNoiseProfile);
    const lib_impairments_result_t& r = vm->m_signalFigures.impairments;
    m_jitter->set_text(jitter_text(r, vm->m_phaseNoiseEnable));
    if (!m_seed->hasFocus())
        m_seed->setText(QString::number(vm->m_randomSeed));
}
