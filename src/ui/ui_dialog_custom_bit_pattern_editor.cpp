/*
 * Lets the user type, generate, load or store a string of 0 and 1 and hands it back as text. The
 * editor widget holds the only copy of the pattern: the PN fills, recall and set_pattern replace
 * its text, and save and get_pattern read it. Each text change runs _update_count, which compares
 * the length with what the current design needs. Callers normally go through run, which changes
 * their string only after OK has accepted the length.
 */
#include "ui_dialog_custom_bit_pattern_editor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>

#include "lib_symbol_data.h"
#include "ui_background_task.h"
#include "ui_data_source_box.h"
#include "ui_push_button.h"
#include "ui_user_pattern_text_edit.h"
#include "vm_bit_pattern.h"
#include "vm_file_util.h"
#include "vm_host.h"
#include "vm_main.h"
#include "vm_state_file.h"

ui_dialog_custom_bit_pattern_editor_t::ui_dialog_custom_bit_pattern_editor_t(QWidget* parent)
    : ui_dialog_base_t("Custom Bit Pattern Editor", parent),
      m_tools(new QToolBar("Tools")),
      m_editor(new ui_user_pattern_text_edit_t),
      m_ok(new ui_push_button_t("OK")),
      m_cancel(new ui_push_button_t("Cancel")),
      m_count(new QLabel)
{
    m_count->setObjectName("BitPatternCount");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(600, 380);
    m_tools->setObjectName("CustomBitPatternEditorToolBar");
    connect(m_tools->addAction("Save"), &QAction::triggered, this, &ui_dialog_custom_bit_pattern_editor_t::_save);
    connect(m_tools->addAction("Recall"), &QAction::triggered, this, &ui_dialog_custom_bit_pattern_editor_t::_recall);
    connect(m_tools->addAction("Clear"), &QAction::triggered, m_editor, &ui_user_pattern_text_edit_t::clear);
    const std::pair<const char*, int32_t> fills[] = {{"PN7", 0}, {"PN9", 1}, {"PN15", 2}};
    for (const auto& [text, code] : fills) {
        // The init capture copies the code into the lambda, since a structured binding can't be
        // captured by name before C++20 and the loop variable is gone by the time the action
        // fires.
        connect(m_tools->addAction(text), &QAction::triggered, this, [this, code = code] {
            lib_bit_arr_t bits;
            lib_symbol_data_t::generate_pn_data(bits, code);
            _set_bits(bits);
        });
    }
    for (ui_push_button_t* b : {m_ok, m_cancel})
        b->setFixedWidth(80);
    connect(m_ok, &QPushButton::clicked, this, &ui_dialog_custom_bit_pattern_editor_t::_on_ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_count);
    buttons->addStretch(1);
    // The editor knows its length: no copy of a long pattern per keystroke.
    connect(m_editor, &ui_user_pattern_text_edit_t::textChanged, this,
            &ui_dialog_custom_bit_pattern_editor_t::_update_count);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_tools);
    layout->addWidget(m_editor, 1);
    layout->addLayout(buttons);
    m_editor->setFocus();
    // No textChanged has reached the label yet, so without this call it would stay blank until the
    // first edit.
    _update_count();
}

void ui_dialog_custom_bit_pattern_editor_t::_update_count()
{
    const qint64 bits = m_editor->length();
    const vm_main_t* vm = vm_main_t::instance();
    // Widened before the multiplication so that a long design can't overflow 32 bits. With 1000
    // symbols of 6 bits the design uses 6000: a pattern of 6100 bits leaves 100 unused, and one of
    // exactly 6000 gets no remark. An empty pattern gets none either.
    const qint64 used = static_cast<qint64>(vm->m_symbolLength.value) * vm->m_bitsPerSymbol;
    QString text = QString("%1 bits; the design uses %2 (%3 symbols of %4 bits)")
                       .arg(bits)
                       .arg(used)
                       .arg(vm->m_symbolLength.value)
                       .arg(vm->m_bitsPerSymbol);
    if (bits > 0 && bits < used)
        text += ": the pattern repeats";
    else if (bits > used)
        text += QString(": %1 bits go unused").arg(bits - used);
    m_count->setText(text);
}

QAction* ui_dialog_custom_bit_pattern_editor_t::action(const QString& text) const
{
    for (QAction* a : m_tools->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

void ui_dialog_custom_bit_pattern_editor_t::set_pattern(const QString& text)
{
    // Text that is no pattern is ignored without a message, and the editor keeps what it had.
    if (vm_bit_pattern_t::is_pattern(text))
        m_editor->setPlainText(text);
}

QString ui_dialog_custom_bit_pattern_editor_t::get_pattern() const
{
    return m_editor->toPlainText();
}

void ui_dialog_custom_bit_pattern_editor_t::_set_bits(const lib_bit_arr_t& bits)
{
    QString text;
    text.reserve(static_cast<int>(bits.size()));
    for (uint8_t b : bits) {
        // The first value other than 0 or 1 ends the pattern: 1, 0, 1, 2, 1 becomes "101".
        if (b > 1)
            break;
        text += b ? '1' : '0';
    }
    m_editor->setPlainText(text);
}

void ui_dialog_custom_bit_pattern_editor_t::_save()
{
    vm_host_t& host = vm_main_t::instance()->host();
    const QString path = vm_file_util_t::get_save_file_name(host, "Save Custom Bit Pattern", QString(), "*.txt");
    if (path.isEmpty())
        return;
    // Converted and written on another thread: a pattern may hold ten million bits.
    const QString pattern = get_pattern();
    QString error;
    bool ok = false;
    host.busy_on(QString());
    // The job works on this function's locals by reference, and ok is read right after the call,
    // so the code depends on run returning only when the job is done. The pattern is taken from
    // the widget beforehand because widgets belong to the GUI thread.
    ui_background_task_t::run([&] {
        QSaveFile file(path);
        const QByteArray bytes = pattern.toLatin1();
        // QSaveFile writes to a temporary file and puts it in place of the target at commit, so a
        // failed open or a short write leaves an existing file as it was. The error text has to be
        // fetched inside the job, where the file object lives.
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        if (!ok)
            error = file.errorString();
    });
    host.busy_off();
    if (!ok)
        host.show_message(vm_host_t::message_t::WARNING, vm_file_util_t::write_warning_text(path, error));
}

void ui_dialog_custom_bit_pattern_editor_t::_recall()
{
    vm_host_t& host = vm_main_t::instance()->host();
    const QString path = vm_file_util_t::get_open_file_name(host, "Open Custom Bit Pattern", QString(), "*.txt");
    QString bits, reason;
    // A cancelled file dialog gives an empty path and skips the read; after a failed read the
    // editor's text stays as well.
    if (!path.isEmpty() && ui_data_source_box_t::read_bit_file_in_background(path, bits, reason))
        m_editor->setPlainText(bits);
}

void ui_dialog_custom_bit_pattern_editor_t::_on_ok()
{
    if (get_pattern().isEmpty()) {
        vm_main_t::instance()->host().show_message(vm_host_t::message_t::WARNING, "Custom bit pattern can't be empty.");
        return;
    }
    // A longer pattern could be saved in a design but never recalled from it.
    if (m_editor->length() > vm_state_file_t::MAX_PATTERN_BITS) {
        vm_main_t::instance()->host().show_message(
            vm_host_t::message_t::WARNING,
            QString("Custom bit pattern can't be longer than %1 bits.").arg(vm_state_file_t::MAX_PATTERN_BITS));
        return;
    }
    accept();
}

bool ui_dialog_custom_bit_pattern_editor_t::run(QWidget* parent, QString& pattern)
{
    ui_dialog_custom_bit_pattern_editor_t dialog(parent);
    dialog.set_pattern(pattern);
    // On Cancel the caller's string is left untouched, so it can be passed in directly without a
    // backup.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    pattern = dialog.get_pattern();
    return true;
}
