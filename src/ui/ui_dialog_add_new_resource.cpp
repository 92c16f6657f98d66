/*
 * Shows a small dialog with one address field and lets OK close it once the text passes a syntax
 * check. OK hands the text to is_valid_address, which sends resource strings to visa_address_t and
 * checks plain hosts, with or without a port, itself. Nothing is contacted or stored here: the
 * caller takes the text from the address field after the dialog is accepted.
 */
#include "ui_dialog_add_new_resource.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "ui_line_edit.h"
#include "visa_address.h"
#include "ui_push_button.h"
#include "vm_host.h"
#include "vm_main.h"

ui_dialog_add_new_resource_t::ui_dialog_add_new_resource_t(QWidget* parent)
    : ui_dialog_base_t("Add New Resource", parent),
      m_address(new ui_line_edit_t("192.168.1.100")),
      m_ok(new ui_push_button_t("OK")),
      m_cancel(new ui_push_button_t("Cancel"))
{
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(4);
    form->addRow("IP Address:", m_address);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    outer->addStretch(1);
    outer->addLayout(form);
    outer->addStretch(1);
    outer->addLayout(buttons);
    resize(280, 120);
    connect(m_ok, &QPushButton::clicked, this, &ui_dialog_add_new_resource_t::_on_ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

bool is_host(const QString& text)
{
    if (text.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression ip(
        "^((25[0-5]|2[0-4]\\d|[01]?\\d\\d?)\\.){3}(25[0-5]|2[0-4]\\d|[01]?\\d\\d?)$");
    return ip.match(text).hasMatch();
}

}  // namespace

bool ui_dialog_add_new_resource_t::is_valid_address(const QString& text)
{
    // A double colon has to be looked for before a single one, or a resource string would be split
    // as host and port.
    if (text.contains("::")) {
        const visa_address_t::kind_t kind = visa_address_t::parse(text.toStdString()).kind;
        return kind == visa_address_t::kind_t::VXI11 || kind == visa_address_t::kind_t::SOCKET;
    }
    const int colon = text.indexOf(':');
    if (colon < 0)
        return is_host(text);
    static const QRegularExpression digits("^\\d{1,5}$");
    const QString port = text.mid(colon + 1);
    return is_host(text.left(colon)) && digits.match(port).hasMatch() && port.toInt() >= 1 && port.toInt() <= 65535;
}

void ui_dialog_add_new_resource_t::_on_ok()
{
    if (is_valid_address(m_address->text())) {
        accept();
        return;
    }
    vm_main_t::instance()->host().show_message(vm_host_t::message_t::ERROR, "Invalid IP Address.");
}
