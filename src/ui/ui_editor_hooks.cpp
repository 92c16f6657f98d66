#include "ui_editor_hooks.h"

#include "ui_dialog_custom_bit_pattern_editor.h"
#include "ui_dialog_custom_constellation.h"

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
