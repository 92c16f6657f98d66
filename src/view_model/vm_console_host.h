#pragma once
// The host where there is no window (command line, tests): never busy on screen, every
// question is answered "cancelled", and messages go to the diagnostics channel.

#include "vm_host.h"

class vm_console_host_t : public vm_host_t {
public:
    // report_messages false: the caller reports failures itself.
    explicit vm_console_host_t(bool report_messages = true) : m_reportMessages(report_messages) {}

    void busy_on(const QString& text) override;
    void busy_off() override;
    QString ask_open_path(const QString& caption, const QString& start_dir, const QString& filter) override;
    QString ask_save_path(const QString& caption, const QString& start_dir, const QString& filter) override;
    void show_message(message_t kind, const QString& text) override;

    static vm_console_host_t* instance();

private:
    bool m_reportMessages;
};
