/*
 * Shows what an export profile would make of the design's samples and writes the file. plan_text()
 * works out the length, duration and size without converting any samples, and _show_plan()
 * displays that text and derives the Export button's state from it. _export() brings the samples
 * up to date and asks for a path, then export_to() stages the outputs and commits them together.
 */
#include "ui_dialog_export_profile.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "lib_export.h"
#include "ui_combo_box.h"
#include "ui_push_button.h"
#include "ui_value_format.h"
#include "vm_design.h"
#include "vm_export.h"
#include "vm_output_set.h"
#include "vm_file_util.h"
#include "vm_host.h"
#include "vm_main.h"

ui_dialog_export_profile_t::ui_dialog_export_profile_t(QWidget* parent)
    : ui_dialog_base_t("Export With Profile", parent),
      m_profiles(vm_export_profiles_t::all()),
      m_selector(new ui_combo_box_t),
      m_plan(new QLabel),
      m_export(new ui_push_button_t("Export..."))
{
    // The selector's index is used as the index into m_profiles later on, so the items must keep
    // the order of that vector and must not be sorted.
    for (const vm_export_profile_t& p : m_profiles)
        m_selector->addItem(p.name);
    m_plan->setObjectName("ExportPlan");
    m_plan->setWordWrap(true);
    m_plan->setMinimumHeight(90);
    auto* cancel = new ui_push_button_t("Cancel");
    // Push buttons in a QDialog are auto-default otherwise, and Return would press one of them.
    for (ui_push_button_t* b : {m_export, cancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_selector);
    layout->addWidget(m_plan, 1);
    layout->addLayout(buttons);
    resize(520, 240);
    // Connected after the items were added, so the change of index from -1 to 0 goes unheard; the
    // explicit _show_plan() below fills the label the first time.
    connect(m_selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { _show_plan(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_export, &QPushButton::clicked, this, &ui_dialog_export_profile_t::_export);
    _show_plan();
}

QString ui_dialog_export_profile_t::plan_text() const
{
    const int i = m_selector->currentIndex();
    if (i < 0 || i >= static_cast<int>(m_profiles.size()))
        return "No export profile could be read.";
    const vm_export_profile_t& p = m_profiles[static_cast<size_t>(i)];
    const vm_main_t* vm = vm_main_t::instance();
    const lib_export_t::length_plan_t plan = lib_export_t::plan_length(vm->m_iqData.size(), p.coding);
    QString text = p.description + "\n\n";
    // Tested before plan.ok, so a design without samples asks for an Update instead of showing the
    // planner's error.
    if (vm->m_iqData.empty())
        return text + "Update the design first: there are no samples to export.";
    if (!plan.ok)
        return text + "This design cannot be exported with it: " + QString::fromStdString(plan.error) + ".";
    // The size follows from the planned length, repetitions included: 4096 samples of 4 bytes are
    // 16384 bytes, shown in KiB. The duration uses the same length, so at 1 MHz it is 4.096 ms; a
    // sample rate of zero gives a dash instead of a division.
    const qint64 bytes = static_cast<qint64>(plan.samples * lib_export_t::sample_bytes(p.coding));
    const double fs = vm->get_sample_rate();
    text += QString("%1, %2, %3, headroom %4 dB")
                .arg(vm_export_t::length_text(plan),
                     fs > 0 ? format_quantity(static_cast<double>(plan.samples) / fs, "s") : QString("-"),
                     QLocale::c().formattedDataSize(bytes), QString::number(p.coding.headroom_db, 'g', 4));
    return text;
}

// Export is enabled by finding " samples (" in the text, which comes from
// vm_export_t::length_text(). Rewording that phrase there would leave the button disabled for good
// profiles.
void ui_dialog_export_profile_t::_show_plan()
{
    const QString text = plan_text();
    m_plan->setText(text);
    m_export->setEnabled(text.contains(" samples ("));
}

// Writes the samples as they stand; bringing them up to date is left to the caller, as _export()
// does. Staging and commit can fail separately, and each failure shows its own warning.
bool ui_dialog_export_profile_t::export_to(const QString& path)
{
    const int i = m_selector->currentIndex();
    vm_main_t* vm = vm_main_t::instance();
    if (i < 0 || i >= static_cast<int>(m_profiles.size()))
        return false;
    const vm_export_profile_t& p = m_profiles[static_cast<size_t>(i)];
    // A recording's meta and a marker file go in place with the waveform, or none does.
    vm_output_set_t outputs;
    QString error;
    const QByteArray target = QFile::encodeName(path);
    if (!vm_design_t::stage_profile(*vm, outputs, target, p, error)) {
        vm->host().show_message(vm_host_t::message_t::WARNING, error);
        return false;
    }
    vm->host().busy_on(QString());
    const bool ok = outputs.commit(error);
    // The busy state ends before a warning can open, so the message box does not appear under it.
    vm->host().busy_off();
    if (!ok)
        vm->host().show_message(vm_host_t::message_t::WARNING,
                                vm_file_util_t::write_warning_text(path, outputs.last_reason()));
    return ok;
}

void ui_dialog_export_profile_t::_export()
{
    const int i = m_selector->currentIndex();
    if (i < 0 || i >= static_cast<int>(m_profiles.size()))
        return;
    const vm_export_profile_t& p = m_profiles[static_cast<size_t>(i)];
    vm_main_t* vm = vm_main_t::instance();
    // Has to come before the staging in export_to(), which would otherwise write samples of older
    // settings.
    vm->make_current();  // the samples of the settings on show
    const QString path = vm_file_util_t::get_save_file_name(
        vm->host(), "Export With Profile", QString(), QString("%1 (*.%2)").arg(p.name, p.extension),
        vm_file_util_t::file_name_for(vm->get_modulation_name()) + "." + p.extension);
    // The dialog closes only after a successful write. A cancelled choice or a failed export
    // leaves it open for another try.
    if (!path.isEmpty() && export_to(path))
        accept();
}
