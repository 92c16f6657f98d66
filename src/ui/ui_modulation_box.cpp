/*
 * Lets the user pick a modulation family and its settings, and shows the matching information view
 * beside them. Edits go one way, from the widgets to the setters of vm_main_t; the state comes
 * back through sig_update_ui to update_ui(), which copies it into the widgets and turns both page
 * stacks to the family. The buttons, selectors and name field are wired to signals that only user
 * action emits, so update_ui() can set them without calling the setters again. The custom family
 * is special: without points it has to pass through the constellation editor first.
 */
#include "ui_modulation_box.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "plib_func.h"
#include "plib_type_table.h"
#include "ui_check_box.h"
#include "ui_combo_box.h"
#include "ui_combo_widget.h"
#include "ui_constellation_info_view.h"
#include "ui_double_spin_box.h"
#include "ui_editor_hooks.h"
#include "ui_line_edit.h"
#include "ui_main_window.h"
#include "ui_mfsk_info_view.h"
#include "ui_panel_util.h"
#include "ui_multitone_info_view.h"
#include "ui_push_button.h"
#include "ui_radio_button.h"
#include "ui_separator_line.h"
#include "vm_main.h"
#include "vm_vocabulary.h"

namespace {

// These values are indices into m_options, so they must keep the order in which _build_options()
// adds its pages. The m_infos stack is numbered separately, from 0 to 2.
enum option_page_t { PAGE_APSK_QAM, PAGE_FSK_DEVIATION, PAGE_MULTITONE, PAGE_CUSTOM, PAGE_EMPTY };

// The row's code travels as item data; the activated handler reads it back with currentData(), so
// the position in the list carries no meaning.
void fill_selector(ui_combo_widget_t* selector, int32_t family)
{
    for (const plib_constellation_row_t* row : plib_type_table_t::selector(family))
        selector->combo_box()->addItem(row->name, row->code);
}

}  // namespace

ui_modulation_box_t::ui_modulation_box_t(QWidget* parent)
    : ui_group_box_t(":/image/modulation.svg", "Modulation", parent),
      m_family(new QButtonGroup(this)),
      m_apskQam(new ui_combo_widget_t),
      m_mfsk(new ui_combo_widget_t),
      m_multitoneMode(new ui_combo_widget_t),
      m_customName(new ui_line_edit_t("Alpha")),
      m_gray(new ui_check_box_t("Gray")),
      m_showSymbol(new ui_check_box_t("Show Symbol")),
      m_fskDeviation(new ui_double_spin_box_t),
      m_notch(new ui_check_box_t("Notch Enable")),
      m_singleSide(new ui_check_box_t("Single Side")),
      m_phasePlan(new ui_combo_box_t),
      m_editConstellation(new ui_push_button_t("Edit Constellation...")),
      m_options(new QStackedLayout),
      m_infos(new QStackedLayout),
      m_constellationView(new ui_constellation_info_view_t),
      m_mfskView(new ui_mfsk_info_view_t),
      m_multitoneView(new ui_multitone_info_view_t)
{
    // Filled before update_ui() runs, which would otherwise miss the current type in an empty
    // selector, add it, and leave it listed twice after the filling.
    fill_selector(m_apskQam, PLIB_MODULATOR_APSK_QAM);
    fill_selector(m_mfsk, PLIB_MODULATOR_MFSK);
    m_multitoneMode->combo_box()->addItems({"Low Pass Mode", "Band Mode"});
    m_fskDeviation->setDecimals(2);
    m_fskDeviation->setSuffix(" Hz");

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    auto* choices = new QWidget;
    _build_choices(choices);
    grid->addWidget(choices, 0, 0);
    grid->addWidget(new ui_separator_line_t(Qt::Horizontal, 1), 1, 0);
    grid->addWidget(_build_options(), 2, 0);
    grid->addWidget(new ui_separator_line_t(Qt::Vertical, 1), 0, 1, 3, 1);
    auto* infos = new QWidget;
    m_infos->setContentsMargins(0, 0, 0, 0);
    m_infos->addWidget(m_constellationView);
    m_infos->addWidget(m_mfskView);
    m_infos->addWidget(m_multitoneView);
    infos->setLayout(m_infos);
    grid->addWidget(infos, 0, 2, 3, 1);
    grid->setColumnStretch(2, 1);
    // Widgets created above without a parent get one when their layout is installed, so from here
    // on Qt's parent tree owns them.
    body()->setLayout(grid);

    _connect_edits();
    // First fill from the current state, without waiting for a signal. It needs the radio buttons
    // and option pages, hence its place after the building steps.
    update_ui();
    m_constellationView->refresh();
    m_mfskView->refresh();
}

void ui_modulation_box_t::_build_choices(QWidget* host)
{
    QFormLayout* form = ui_panel_util_t::form(host);
    // Indexed by modulator code, so each code in the table must lie in 0 to 3 and the order here
    // must follow the codes. The null entry stands for the family whose field is the name edit; a
    // further modulator needs its own entry.
    ui_combo_widget_t* fields[] = {m_apskQam, m_mfsk, m_multitoneMode, nullptr};
    for (const plib_modulator_row_t& row : plib_type_table_t::modulators()) {
        auto* button = new ui_radio_button_t(row.label);
        m_family->addButton(button, row.code);
        // The cast gives both branches the common type QWidget*; the two widget classes do not
        // convert to each other.
        QWidget* field = fields[row.code] ? static_cast<QWidget*>(fields[row.code]) : m_customName;
        form->addRow(button, field);
    }
}

QWidget* ui_modulation_box_t::_build_options()
{
    auto* host = new QWidget;
    m_options->setContentsMargins(0, 0, 0, 0);
    auto* apsk = new QWidget;
    ui_panel_util_t::column(apsk, {m_gray, m_showSymbol});
    auto* fsk = new QWidget;
    ui_panel_util_t::form(fsk)->addRow("FSK Dev:", m_fskDeviation);
    auto* multitone = new QWidget;
    // The item data is not what gets used later: the activated handler passes the item's index to
    // set_multitone_phase(), and update_ui() selects by index. The plans must therefore be listed
    // so that each position equals its code.
    for (const vm_word_t& plan : vm_vocabulary_t::phase_plans())
        m_phasePlan->addItem(plan.label, plan.code);
    m_phasePlan->setToolTip("Phases of the tones: random, all zero, Newman's quadratic, or a plan that "
                            "lowers the crest factor");
    // Beside Single Side, so that the multitone page is no taller than the others.
    auto* side_and_phase = new QWidget;
    auto* row = new QHBoxLayout(side_and_phase);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_singleSide);
    row->addWidget(m_phasePlan, 1);
    ui_panel_util_t::column(multitone, {m_notch, side_and_phase});
    auto* custom = new QWidget;
    ui_panel_util_t::column(custom, {m_editConstellation});
    // The last, blank page is PAGE_EMPTY, used for an MFSK type whose deviation is not enabled.
    for (QWidget* page : {apsk, fsk, multitone, custom, new QWidget})
        m_options->addWidget(page);
    host->setLayout(m_options);
    return host;
}

void ui_modulation_box_t::_connect_edits()
{
    vm_main_t* vm = vm_main_t::instance();
    connect(m_family, &QButtonGroup::idClicked, this,
            [this](int id) { _family_clicked(id); });
    for (auto [selector, setter] : {std::make_pair(m_apskQam, &vm_main_t::set_apsk_qam_modulation),
                                    std::make_pair(m_mfsk, &vm_main_t::set_mfsk_modulation)}) {
        QComboBox* box = selector->combo_box();
        // The init capture copies the member pointer, because C++17 does not let a lambda capture
        // a structured binding directly.
        connect(box, QOverload<int>::of(&QComboBox::activated), this,
                [box, vm, setter = setter] { (vm->*setter)(box->currentData().toInt()); });
    }
    QComboBox* mode = m_multitoneMode->combo_box();
    connect(mode, QOverload<int>::of(&QComboBox::activated), this,
            [mode, vm] { vm->set_multitone_mode(mode->currentIndex() == 1); });
    ui_panel_util_t::commit_on_edit(this, m_fskDeviation,
                                    [this, vm] { vm->set_fsk_deviation(m_fskDeviation->value()); });
    connect(m_gray, &QAbstractButton::clicked, vm, &vm_main_t::set_gray_enable);
    connect(m_showSymbol, &QAbstractButton::clicked, vm, &vm_main_t::set_show_constellation_symbol);
    connect(m_notch, &QAbstractButton::clicked, vm, &vm_main_t::set_multitone_notch_enable);
    connect(m_singleSide, &QAbstractButton::clicked, vm, &vm_main_t::set_multitone_single_side);
    connect(m_phasePlan, QOverload<int>::of(&QComboBox::activated), vm, &vm_main_t::set_multitone_phase);
    // Fires on Return or when the field loses focus, so the name is not stored on each key press.
    connect(m_customName, &QLineEdit::editingFinished, this,
            [this, vm] { vm->set_custom_constellation_name(m_customName->text()); });
    connect(m_editConstellation, &QAbstractButton::clicked, this,
            [] { ui_editor_hooks_t::constellation_editor()(ui_main_window_t::find()); });
    connect(vm, &vm_main_t::sig_update_ui, this, &ui_modulation_box_t::update_ui);
}

// The clicked button is already checked when this runs, ahead of the state. If the editor returns
// false, update_ui() checks the button of the unchanged type again: with MFSK in use, a click on
// the custom family and a cancelled editor lead back to MFSK.
void ui_modulation_box_t::_family_clicked(int id)
{
    vm_main_t* vm = vm_main_t::instance();
    if (id != PLIB_MODULATOR_CUSTOM || !vm->m_customConstellationData.empty()) {
        vm->set_modulation_type(id);
        return;
    }
    // No custom points yet: they come from the editor first.
    if (ui_editor_hooks_t::constellation_editor()(ui_main_window_t::find()))
        vm->set_modulation_type(PLIB_MODULATOR_CUSTOM);
    else
        update_ui();
}

void ui_modulation_box_t::update_ui()
{
    const vm_main_t* vm = vm_main_t::instance();
    if (QAbstractButton* button = m_family->button(vm->m_modulationType))
        button->setChecked(true);
    // Taken from the buttons, not from the state: a type without a button leaves the former choice
    // standing, and with none checked the id is -1, which ends in the default case below.
    const int family = m_family->checkedId();
    auto show_name = [](ui_combo_widget_t* selector, int type) {
        const QString name = QString::fromStdString(plib_func_t::get_constellation_name(type));
        // A type the library knows but the selector does not offer (16PSK from a state file)
        // is added, so that the selector never names another type than the one in use.
        if (selector->combo_box()->findText(name) < 0)
            selector->combo_box()->addItem(name, type);
        selector->combo_box()->setCurrentText(name);
    };
    show_name(m_apskQam, vm->m_selectedApskQamModulation);
    show_name(m_mfsk, vm->m_selectedMfskModulation);
    m_gray->setChecked(vm->m_grayEnable);
    m_showSymbol->setChecked(vm->m_showConstellationSymbol);
    m_notch->setChecked(vm->m_multitoneNotchEnable);
    m_singleSide->setChecked(vm->m_multitoneSingleSide);
    m_phasePlan->setCurrentIndex(vm->m_multitonePhase);
    const auto& dev = vm->m_fskDeviation;
    // The range goes first because setValue() clamps to the range in force: with an old maximum of
    // 100, a new value of 500 would be cut to 100.
    m_fskDeviation->setRange(dev.min, dev.max);
    m_fskDeviation->setValue(dev.value);
    m_multitoneMode->combo_box()->setCurrentIndex(vm->m_multitoneMode ? 1 : 0);
    // Both selectors go off first, so that each case only has to switch on its own.
    m_apskQam->setEnabled(false);
    m_mfsk->setEnabled(false);
    switch (family) {
    case PLIB_MODULATOR_APSK_QAM:
        m_apskQam->setEnabled(true);
        m_infos->setCurrentIndex(0);
        m_options->setCurrentIndex(PAGE_APSK_QAM);
        break;
    case PLIB_MODULATOR_MFSK:
        m_mfsk->setEnabled(true);
        m_infos->setCurrentIndex(1);
        m_options->setCurrentIndex(dev.enabled ? PAGE_FSK_DEVIATION : PAGE_EMPTY);
        // Must follow setCurrentIndex(), which shows the page it switches to and would undo the
        // hiding. If the page was already current, that call does nothing, and this one brings the
        // table back after MSK.
        m_mfskView->setVisible(dev.enabled);  // no tone table for MSK
        break;
    case PLIB_MODULATOR_MULTITONE:
        m_infos->setCurrentIndex(2);
        m_options->setCurrentIndex(PAGE_MULTITONE);
        break;
    default:
        // The custom family shares the constellation view with APSK and QAM; only its options page
        // differs.
        m_infos->setCurrentIndex(0);
        m_options->setCurrentIndex(PAGE_CUSTOM);
        break;
    }
    m_customName->setText(vm->m_customConstellationName);
}
