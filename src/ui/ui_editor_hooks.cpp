/*
 * Keeps each modal helper in a replaceable function: every accessor returns a reference to its own
 * static, so a caller can run the hook or assign another, which then stays for later callers.
 */
#include "ui_editor_hooks.h"

#include "ui_dialog_custom_bit_pattern_editor.h"
#include "ui_dialog_add_new_resource.h"
#include "ui_dialog_custom_constellation.h"
#include "ui_line_edit.h"

ui_editor_hooks_t::bit_pattern_hook_t& ui_editor_hooks_t::bit_pattern_editor()
{
    static bit_pattern_hook_t hook = &ui_dialog_custom_bit_pattern_editor_t::run;
    return hook;
}

ui_editor_hooks_t::constellation_hook_t& ui_editor_hooks_t::constellation_editor()
{
    static constellation_hook_t hook = [](QWidget* parent) {
        ui_dialog_custom_constellation_t dialog(parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return hook;
}

ui_editor_hooks_t::address_hook_t& ui_editor_hooks_t::address_dialog()
{
    static address_hook_t hook = [](QWidget* parent, QString& address) {
        ui_dialog_add_new_resource_t dialog(parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Written only after acceptance, so a cancelled dialog leaves the caller's address as it
        // was.
        address = dialog.address_edit()->text();
        return true;
    };
    return hook;
}
