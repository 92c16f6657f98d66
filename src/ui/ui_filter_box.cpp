/*
 * Builds the panel that edits the pulse filter, the oversampling and three switchable extras, and
 * keeps it in step with the view model singleton. The constructor lays the widgets out, connects
 * each input to a view model setter and ends with a first update_ui. User edits go out through
 * those setters; sig_update_ui brings values, ranges and visibility back in, so the view model
 * decides what is shown. The label for the achieved crest is derived text, redone by update_ui and
 * after new waveform data.
 */
#include "ui_filter_box.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "plib_func.h"
#include "plib_type_table.h"
#include "ui_check_box.h"
#include "ui_combo_box.h"
#include "ui_dialog_impairments.h"
#include "ui_dialog_time_structure.h"
#include "ui_double_spin_box.h"
#include "ui_label.h"
#include "ui_panel_util.h"
#include "ui_push_button.h"
#include "ui_spin_box.h"
#include "vm_main.h"

ui_filter_box_t::ui_filter_box_t(QWidget* parent)
    : ui_group_box_t(":/image/filter.svg", "Filter", parent),
      m_type(new ui_combo_box_t),
      m_alphaCaption(new ui_label_t("Filter Alpha:")),
      m_alpha(new ui_double_spin_box_t),
      m_lengthCaption(new ui_label_t("Filter Length:")),
      m_length(new ui_spin_box_t),
      m_oversampling(new ui_spin_box_t),
      m_pages(nullptr),
      m_impairments(new ui_check_box_t("Impairments")),
      m_editImpairments(new ui_push_button_t("Edit...")),
      m_bursts(new ui_check_box_t("Bursts && markers")),
      m_editBursts(new ui_push_button_t("Edit...")),
      m_crest(new ui_check_box_t("Crest")),
      m_crestTarget(new ui_double_spin_box_t),
      m_crestAchieved(new ui_label_t(""))
{
    // The filter code travels as item data, so the handler below can send the code itself and the
    // order of the table's rows does not matter.
    for (const plib_filter_row_t* row : plib_type_table_t::filter_selector())
        m_type->addItem(row->name, row->code);
    // The ranges given here are only starting values: update_ui replaces them with the view
    // model's at the end of the constructor.
    m_alpha->setRange(0, 1);
    m_alpha->setSingleStep(0.1);
    m_alpha->setToolTip("0 ~ 1");
    m_length->setRange(1, 512);
    m_length->setStatusTip("Filter Length in symbols");
    m_alpha->setStatusTip("Filter Alpha: roll-off factor (Gaussian: bandwidth-time product), no unit");
    m_oversampling->setStatusTip("Oversampling in samples per symbol");
    m_oversampling->setRange(2, 32);
    m_oversampling->setSingleStep(2);
    m_oversampling->setToolTip("2 ~ 32");

    auto* form_page = new QWidget;
    QFormLayout* form = ui_panel_util_t::form(form_page);
    form->addRow(new ui_label_t("Filter Type:"), m_type);
    form->addRow(m_alphaCaption, m_alpha);
    form->addRow(m_lengthCaption, m_length);
    form->addRow(new ui_label_t("Oversampling:"), m_oversampling);
    // The form has to be page 0 of this stack, since update_ui selects index 1 for multitone and 0
    // for every other modulation.
    m_pages = ui_panel_util_t::form_or_empty(form_page);
    // Impairments apply to every family, multitone too: below the page stack.
    auto* impairments = new QHBoxLayout;
    impairments->setContentsMargins(0, 0, 0, 0);
    impairments->setSpacing(4);
    impairments->addWidget(m_impairments);
    impairments->addStretch(1);
    impairments->addWidget(m_editImpairments);
    // Bursts, frames and markers: the loop's time structure.
    auto* bursts = new QHBoxLayout;
    bursts->setContentsMargins(0, 0, 0, 0);
    bursts->setSpacing(4);
    bursts->addWidget(m_bursts);
    bursts->addStretch(1);
    bursts->addWidget(m_editBursts);
    m_bursts->setToolTip("Frames of fields, bursts with ramps and guards, slots and four marker channels");
    m_editBursts->setObjectName("EditBursts");
    // Crest-factor reduction, for the families with symbols: the target and what it reached.
    m_crestTarget->setRange(0, 20);
    m_crestTarget->setDecimals(2);
    m_crestTarget->setSingleStep(0.5);
    m_crestTarget->setSuffix(" dB");
    m_crestTarget->setToolTip("Peak power over mean power, 0 ~ 20 dB");
    m_crestAchieved->setObjectName("crest_achieved");
    m_crest->setToolTip("Crest-factor reduction: clip the peaks to the target (peak over mean power) and "
                        "filter the clipping back into the design's band");
    auto* crest = new QHBoxLayout;
    crest->setContentsMargins(0, 0, 0, 0);
    crest->setSpacing(4);
    crest->addWidget(m_crest);
    crest->addStretch(1);
    crest->addWidget(m_crestAchieved);
    crest->addWidget(m_crestTarget);
    // The widgets above were made without a parent. Nesting their rows in a layout installed on
    // body() reparents them, which also settles who deletes them.
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(m_pages);
    column->addLayout(impairments);
    column->addLayout(bursts);
    column->addLayout(crest);
    // Takes up the spare height, so the rows stay packed at the top when the panel grows.
    column->addStretch(1);
    m_impairments->setToolTip("Noise, I/Q imbalance and offsets, frequency offset and phase noise");

    vm_main_t* vm = vm_main_t::instance();
    // activated fires for a user's choice only. The setCurrentText in update_ui therefore does not
    // come back here and write to the view model again.
    connect(m_type, QOverload<int>::of(&QComboBox::activated), this,
            [this, vm](int i) { vm->set_filter_type(m_type->itemData(i).toInt()); });
    ui_panel_util_t::commit_on_edit(this, m_alpha, [this, vm] { vm->set_filter_alpha(m_alpha->value()); });
    ui_panel_util_t::commit_on_edit(this, m_length, [this, vm] {
        vm->set_filter_length(static_cast<uint32_t>(m_length->value()));
    });
    ui_panel_util_t::commit_on_edit(this, m_oversampling, [this, vm] {
        vm->set_oversampling(static_cast<uint32_t>(m_oversampling->value()));
    });
    // clicked, unlike toggled, is not emitted by setChecked, so update_ui can set the three check
    // boxes without calling their setters.
    connect(m_impairments, &QCheckBox::clicked, this, [vm](bool on) { vm->set_impairments_enable(on); });
    connect(m_editImpairments, &QPushButton::clicked, this, &ui_filter_box_t::show_impairments);
    connect(m_bursts, &QCheckBox::clicked, this, [vm](bool on) { vm->set_frame_enable(on); });
    connect(m_editBursts, &QPushButton::clicked, this, &ui_filter_box_t::show_time_structure);
    connect(m_crest, &QCheckBox::clicked, this, [vm](bool on) { vm->set_crest_reduction_enable(on); });
    ui_panel_util_t::commit_on_edit(this, m_crestTarget, [this, vm] { vm->set_crest_target(m_crestTarget->value()); });
    connect(vm, &vm_main_t::sig_update_waveform_data, this, &ui_filter_box_t::_show_achieved);
    connect(vm, &vm_main_t::sig_update_ui, this, &ui_filter_box_t::update_ui);
    update_ui();
}

// Each block sets the range before the value, because a spin box clamps a value to the range it
// has at that moment. With a range of 1 to 512 still in place, a new value of 600 would end up as
// 512 even if the new maximum allowed it.
void ui_filter_box_t::update_ui()
{
    const vm_main_t* vm = vm_main_t::instance();
    // The selection goes by text, so get_filter_name must return the same name the table row was
    // added with. A combo box that is not editable keeps its old selection when no item matches.
    m_type->setCurrentText(QString::fromStdString(plib_func_t::get_filter_name(vm->m_filterType)));
    m_alphaCaption->set_text(vm->m_filterType == PLIB_FILTER_GAUSSIAN ? "Filter BT:" : "Filter Alpha:");

    const auto& alpha = vm->m_filterAlpha;
    // Caption and field are hidden together; otherwise a caption would be left standing in an
    // empty row.
    m_alphaCaption->setVisible(alpha.enabled);
    m_alpha->setVisible(alpha.enabled);
    m_alpha->setRange(alpha.min, alpha.max);
    m_alpha->setValue(alpha.value);
    m_alpha->setToolTip(QString("%1 ~ %2").arg(alpha.min).arg(alpha.max));

    const auto& length = vm->m_filterLength;
    m_lengthCaption->setVisible(length.enabled);
    m_length->setVisible(length.enabled);
    m_length->setRange(static_cast<int>(length.min), static_cast<int>(length.max));
    m_length->setValue(static_cast<int>(length.value));
    m_length->setToolTip(QString("%1 ~ %2").arg(length.min).arg(length.max));

    const auto& ratio = vm->m_oversampling;
    m_oversampling->setRange(static_cast<int>(ratio.min), static_cast<int>(ratio.max));
    m_oversampling->setValue(static_cast<int>(ratio.value));
    m_oversampling->setToolTip(QString("%1 ~ %2").arg(ratio.min).arg(ratio.max));

    m_pages->setCurrentIndex(vm->m_modulationType == PLIB_MODULATOR_MULTITONE ? 1 : 0);
    m_impairments->setChecked(vm->m_impairmentsEnable);
    m_bursts->setChecked(vm->m_frameEnable);
    // Multitone greys the crest controls but leaves the stored setting ticked, so it is still
    // there on switching back. The target needs both conditions: a ticked but disabled switch
    // leaves it disabled too.
    const bool symbols = vm->m_modulationType != PLIB_MODULATOR_MULTITONE;
    m_crest->setEnabled(symbols);
    m_crest->setChecked(vm->m_crestReductionEnable);
    m_crestTarget->setEnabled(symbols && vm->m_crestReductionEnable);
    m_crestTarget->setValue(vm->m_crestTarget.value);
    _show_achieved();
}

// Empty text clears the label when there is nothing valid to report. With an unclipped crest of
// 8.31 dB and a target of 6.00 dB, a result of 6.02 gives "8.31 → 6.02 dB", as it lies within the
// 0.05 dB tolerance; a result of 6.20 adds ", target not reached (6.00 dB)".
QString ui_filter_box_t::achieved_text(const vm_main_t& vm)
{
    const lib_crest_result_t& c = vm.m_signalFigures.impairments.crest;
    if (!vm.crest_in_files() || !vm.m_signalFigures.valid)
        return "";
    // The figures belong to the last Update: an arrow to what it reached.
    const QString from = QString::number(c.unclipped_crest_db, 'f', 2);
    // Nothing was clipped, so there is no second figure to point an arrow at.
    if (!c.applied)
        return from + " dB, met";
    const QString reached = from + QString::fromUtf8(" \u2192 ") + QString::number(c.crest_db, 'f', 2) + " dB";
    // The rounds stop short of a target they cannot reach: say so, not only the number.
    if (c.crest_db > c.target_db + 0.05)
        return reached + QString(", target not reached (%1 dB)").arg(c.target_db, 0, 'f', 2);
    return reached;
}

void ui_filter_box_t::_show_achieved()
{
    m_crestAchieved->set_text(achieved_text(*vm_main_t::instance()));
}

// The dialog is created on first use because window() returns the top-level widget at the time of
// the call, and the panel may not sit in its final window while it is being constructed. raise and
// activateWindow matter when the dialog is already open behind another window.
void ui_filter_box_t::show_time_structure()
{
    if (m_timeDialog == nullptr)
        m_timeDialog = new ui_dialog_time_structure_t(window());
    m_timeDialog->show();
    m_timeDialog->raise();
    m_timeDialog->activateWindow();
}

// Works like show_time_structure, with its own dialog pointer. show returns at once, so the caller
// does not wait for the dialog to be closed.
void ui_filter_box_t::show_impairments()
{
    if (m_impairmentsDialog == nullptr)
        m_impairmentsDialog = new ui_dialog_impairments_t(window());
    m_impairmentsDialog->show();
    m_impairmentsDialog->raise();
    m_impairmentsDialog->activateWindow();
}
