/*
 * Shows the view model's bit source, symbol length, symbol rate and bits per symbol, and sends the
 * user's changes back to it. Picking a source goes through _select, which either sets the type at
 * once or first collects bits from a file or from the pattern editor. The settings live in
 * vm_main_t, and its sig_update_ui runs update_ui to rewrite the widgets. A choice that is
 * cancelled or fails ends in update_ui too, because the combo box has by then moved to an entry
 * the model never took.
 */
#include "ui_data_source_box.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTextStream>

#include "plib_type_table.h"
#include "ui_background_task.h"
#include "ui_combo_box.h"
#include "ui_double_spin_box.h"
#include "ui_editor_hooks.h"
#include "ui_label.h"
#include "ui_main_window.h"
#include "ui_panel_util.h"
#include "ui_spin_box.h"
#include "vm_file_util.h"
#include "vm_state_file.h"
#include "vm_host.h"
#include "vm_bit_pattern.h"
#include "vm_main.h"

namespace {
constexpr double MAX_SAMPLE_RATE = 8000000000.0;
}

ui_data_source_box_t::ui_data_source_box_t(QWidget* parent)
    : ui_group_box_t(":/image/data_source.svg", "Data Source", parent),
      m_selector(new ui_combo_box_t),
      m_symbolLength(new ui_spin_box_t),
      m_symbolRate(new ui_double_spin_box_t),
      m_bitsPerSymbol(new ui_label_t),
      m_pages(nullptr)
{
    // The code travels as item data, which _select reads back and update_ui searches for, so
    // nothing depends on the order of the table's rows.
    for (const plib_data_source_row_t& row : plib_type_table_t::data_sources())
        m_selector->addItem(row.label, row.code);
    m_symbolRate->setDecimals(0);
    m_symbolRate->setSuffix(QString());
    m_bitsPerSymbol->setObjectName("BitsPerSymbolValue");
    // The unit of a field without a suffix, in the status bar while the mouse is on it.
    m_symbolLength->setStatusTip("Symbol Length: the number of symbols in the waveform");
    m_symbolRate->setStatusTip("Symbol Rate in symbols per second (engineering input: 2M, 250k)");

    auto* form_page = new QWidget;
    QFormLayout* form = ui_panel_util_t::form(form_page);
    form->addRow(new ui_label_t("Data Setup:"), m_selector);
    form->addRow(new ui_label_t("Symbol Length:"), m_symbolLength);
    form->addRow(new ui_label_t("Symbol Rate:"), m_symbolRate);
    form->addRow(new ui_label_t("Bits per Symbol:"), m_bitsPerSymbol);
    m_pages = ui_panel_util_t::form_or_empty(form_page);
    body()->setLayout(m_pages);

    vm_main_t* vm = vm_main_t::instance();
    // activated fires for the user's choices only, so setCurrentIndex in update_ui cannot start
    // _select again. It also fires when the current entry is picked once more, which lets the user
    // load another file.
    connect(m_selector, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { _select(i); });
    ui_panel_util_t::commit_on_edit(this, m_symbolLength, [this, vm] {
        vm->set_symbol_length(static_cast<uint32_t>(m_symbolLength->value()));
    });
    ui_panel_util_t::commit_on_edit(this, m_symbolRate, [this, vm] {
        vm->set_symbol_rate(static_cast<uint64_t>(m_symbolRate->value()));
    });
    connect(vm, &vm_main_t::sig_update_ui, this, &ui_data_source_box_t::update_ui);
    update_ui();
}

void ui_data_source_box_t::_select(int index)
{
    const int type = m_selector->itemData(index).toInt();
    if (type == PLIB_DATA_SOURCE_USER)
        _select_user_file();
    else if (type == PLIB_DATA_SOURCE_CUSTOM)
        _select_custom_pattern();
    else
        vm_main_t::instance()->set_data_source_type(type);
}

bool ui_data_source_box_t::read_bit_file_in_background(const QString& path, QString& bits, QString& reason)
{
    vm_host_t& host = vm_main_t::instance()->host();
    bool ok = false;
    host.busy_on(QString());
    // The lambda writes to this function's locals by reference and ok is read right afterwards, so
    // run must not return before the work is done.
    ui_background_task_t::run([&] { ok = vm_bit_pattern_t::read_file(path, bits, reason); });
    host.busy_off();
    return ok;
}

void ui_data_source_box_t::_select_user_file()
{
    vm_main_t* vm = vm_main_t::instance();
    const QString path = vm_file_util_t::get_open_file_name(vm->host(), "Data Setup User File", QString(),
                                                            "Text Files (*.txt);;All Files (*.*)");
    QString bits, reason;
    if (path.isEmpty()) {
        update_ui();  // cancelled: the selector goes back
        return;
    }
    if (!read_bit_file_in_background(path, bits, reason)) {
        update_ui();
        vm->host().show_message(vm_host_t::message_t::WARNING,
                                QString("Cannot use %1 as a bit file:\n%2.").arg(QFileInfo(path).fileName(), reason));
        return;
    }
    // Bits before type: the source does not switch to the user file while the earlier bits are
    // still in place.
    vm->set_custom_bits(bits);
    vm->set_data_source_type(PLIB_DATA_SOURCE_USER);
}

void ui_data_source_box_t::_select_custom_pattern()
{
    vm_main_t* vm = vm_main_t::instance();
    QString pattern = vm->m_customBits;
    // The editor works on a copy of the current bits, so a cancel leaves the model as it was.
    if (!ui_editor_hooks_t::bit_pattern_editor()(ui_main_window_t::find(), pattern)) {
        update_ui();
        return;
    }
    vm->set_custom_bits(pattern);
    vm->set_data_source_type(PLIB_DATA_SOURCE_CUSTOM);
}

void ui_data_source_box_t::update_ui()
{
    const vm_main_t* vm = vm_main_t::instance();
    // findData gives -1 for a type that is not in the list, which leaves the box with no entry
    // selected.
    m_selector->setCurrentIndex(m_selector->findData(vm->m_selectedDataSourceType));
    // Range before value: a spin box clamps setValue to the range it has at that moment, so a new
    // value beyond the old limits would be cut.
    m_symbolLength->setRange(static_cast<int>(vm->m_symbolLength.min), static_cast<int>(vm->m_symbolLength.max));
    m_symbolLength->setValue(static_cast<int>(vm->m_symbolLength.value));
    m_symbolLength->setToolTip(QString("%1 ~ %2").arg(vm->m_symbolLength.min).arg(vm->m_symbolLength.max));
    m_symbolRate->setRange(static_cast<double>(vm->m_symbolRate.min), static_cast<double>(vm->m_symbolRate.max));
    m_symbolRate->setValue(static_cast<double>(vm->m_symbolRate.value));
    // Reads "250 ~ 8e+09/Oversampling". The constant serves this text only; the limits the field
    // enforces are the model's min and max set above.
    m_symbolRate->setToolTip(QString("250 ~ %1/Oversampling").arg(MAX_SAMPLE_RATE, 0, 'e', 0));
    m_bitsPerSymbol->set_text(QString("  %1").arg(vm->m_bitsPerSymbol));
    m_pages->setCurrentIndex(vm->m_modulationType == PLIB_MODULATOR_MULTITONE ? 1 : 0);
}
