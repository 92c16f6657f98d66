/*
 * Answers a host's calls without any dialog: busy notices do nothing, requests for a path get an
 * empty string, and messages go to the log if m_reportMessages is set.
 */
#include "vm_console_host.h"

#include <QtDebug>

QString vm_host_t::title_of(message_t kind)
{
    switch (kind) {
    case message_t::WARNING: return "Warning";
    case message_t::ERROR: return "Error";
    case message_t::INFORMATION: return "Information";
    }
    return QString();
}

vm_console_host_t* vm_console_host_t::instance()
{
    // Built on the first call; every later call returns the same object.
    static vm_console_host_t host;
    return &host;
}

void vm_console_host_t::busy_on(const QString&) {}

void vm_console_host_t::busy_off() {}

QString vm_console_host_t::ask_open_path(const QString&, const QString&, const QString&)
{
    return QString();
}

QString vm_console_host_t::ask_save_path(const QString&, const QString&, const QString&)
{
    return QString();
}

void vm_console_host_t::show_message(message_t kind, const QString& text)
{
    if (!m_reportMessages)
        return;
    qWarning().noquote() << title_of(kind) + ":" << text;
}
