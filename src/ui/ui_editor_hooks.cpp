#include "ui_editor_hooks.h"

ui_editor_hooks_t::bit_pattern_hook_t& ui_editor_hooks_t::bit_pattern_editor()
{
    static bit_pattern_hook_t hook = [](QWidget*, QString&) { return false; };
    return hook;
}

ui_editor_hooks_t::constellation_hook_t& ui_editor_hooks_t::constellation_editor()
{
    static constellation_hook_t hook = [](QWidget*) { return false; };
    return hook;
}
