/*
 * Puts a waveform header in front of a raw IQ file and writes the result to a new file. The header
 * starts as the view model's proposal and can be edited; the two paths can be typed or chosen. OK
 * takes the three texts, has vm_header_copy_t fit the header to the data and then copy both to the
 * output on another thread, and reports the outcome. Neither outcome closes the dialog, so the
 * user can correct a path or go on to another file.
 */
#include "ui_dialog_add_header.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QTextEdit>

#include "ui_background_task.h"
#include "ui_label.h"
#include "ui_line_edit.h"
#include "ui_push_button.h"
#include "vm_file_util.h"
#include "vm_header_copy.h"
#include "vm_host.h"
#include "vm_main.h"
#include "vm_output_format.h"

ui_dialog_add_header_t::ui_dialog_add_header_t(QWidget* parent)
    : ui_dialog_base_t("Add Header", parent),
      m_header(new QTextEdit),
      m_source(new ui_line_edit_t),
      m_output(new ui_line_edit_t),
      m_sourceButton(new ui_push_button_t("Select...")),
      m_outputButton(new ui_push_button_t("Select...")),
      m_ok(new ui_push_button_t("OK")),
      m_cancel(new ui_push_button_t("Cancel"))
{
    // Only the characters matter for the file, so formatting in pasted text is dropped.
    m_header->setAcceptRichText(false);
    m_header->setPlainText(vm_main_t::instance()->build_waveform_header("New.ARB"));
    for (ui_push_button_t* b : {m_sourceButton, m_outputButton, m_ok, m_cancel})
        b->setFixedWidth(80);
    // Both paths start empty; _update_ok enables the button once they are filled in.
    m_ok->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    grid->addWidget(m_header, 0, 0, 1, 3);
    grid->addWidget(new ui_label_t("Source File:"), 1, 0);
    grid->addWidget(m_source, 1, 1);
    grid->addWidget(m_sourceButton, 1, 2);
    grid->addWidget(new ui_label_t("Output File:"), 2, 0);
    grid->addWidget(m_output, 2, 1);
    grid->addWidget(m_outputButton, 2, 2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    resize(680, 240);

    connect(m_sourceButton, &QPushButton::clicked, this, &ui_dialog_add_header_t::_select_source);
    connect(m_outputButton, &QPushButton::clicked, this, &ui_dialog_add_header_t::_select_output);
    // Typed paths count as much as chosen ones.
    connect(m_source, &QLineEdit::textChanged, this, &ui_dialog_add_header_t::_update_ok);
    connect(m_output, &QLineEdit::textChanged, this, &ui_dialog_add_header_t::_update_ok);
    connect(m_ok, &QPushButton::clicked, this, &ui_dialog_add_header_t::_on_ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ui_dialog_add_header_t::_select_source()
{
    const QString path = vm_file_util_t::get_open_file_name(vm_main_t::instance()->host(), "Select IQ Data File",
                                                            QString(), "Raw IQ Data (*.txt)");
    if (!path.isEmpty()) {
        m_source->setText(path);
        // The raw file holds the samples: 4 bytes (16-bit I and Q) each, whatever the design.
        QString header = m_header->toPlainText();
        static const QRegularExpression length("DataLength,\\d*,");
        // A file of 4000 bytes gives "DataLength,1000,", and leftover bytes short of a whole
        // sample are not counted. The pattern also matches a field with no digits; a header
        // without the field stays unchanged. This happens only for a file chosen here, while a
        // typed path leaves the editor's text alone until OK.
        header.replace(length, QString("DataLength,%1,").arg(QFileInfo(path).size() / 4));
        m_header->setPlainText(header);
    }
    _update_ok();
}

void ui_dialog_add_header_t::_select_output()
{
    const QString path = vm_file_util_t::get_save_file_name(vm_main_t::instance()->host(), "Save Waveform Data File",
                                                            QString(),
                                                            vm_output_formats_t::filters({vm_output_kind_t::WAVEFORM}));
    if (!path.isEmpty())
        m_output->setText(path);
    _update_ok();
}

void ui_dialog_add_header_t::_update_ok()
{
    // Checks only that both fields hold something. Whether the files can be read or written comes
    // out in _on_ok, through the error text.
    m_ok->setEnabled(!m_source->text().isEmpty() && !m_output->text().isEmpty());
}

void ui_dialog_add_header_t::_on_ok()
{
    vm_host_t& host = vm_main_t::instance()->host();
    // A source of gigabytes goes over in pieces on another thread; the output appears only
    // when all of it arrived (a source that cannot be read leaves no file behind).
    const QString source = m_source->text(), output = m_output->text();
    // Widgets may be used only on the GUI thread, so their texts are read into locals before the
    // work starts on the other one.
    const QString proposed = m_header->toPlainText();
    QString error;
    bool ok = false;
    host.busy_on(QString());
    // The header's length, RMS and file name describe the data that follows, not the design.
    ui_background_task_t::run([&] {
        QString described;
        // The && skips the copy when describe fails, so error then still holds the reason from
        // describe. toLatin1 makes one byte of each character, so text beyond Latin-1 is not
        // preserved in the header.
        ok = vm_header_copy_t::describe(proposed, source, output, described, error) &&
             vm_header_copy_t::copy(source, output, described.toLatin1(), error);
    });
    // The busy state ends before either message is shown, on success and failure alike.
    host.busy_off();
    if (!ok) {
        host.show_message(vm_host_t::message_t::WARNING, error);
        return;
    }
    host.show_message(vm_host_t::message_t::INFORMATION,
                      QString("Add header to '%1' successful.").arg(QFileInfo(output).fileName()));
}
