#pragma once
// How the panels open their modal helpers (the custom bit pattern and constellation
// editors, the instrument address dialog): each runs its dialog over the parent. Tests install their own answers, so that no
// modal dialog waits for a person.

#include <QString>
#include <functional>

class QWidget;

class ui_editor_hooks_t {
public:
    // Starts from `pattern`; true (with the edited pattern in it) when accepted.
    using bit_pattern_hook_t = std::function<bool(QWidget* parent, QString& pattern)>;
    // True when accepted; the editor itself has then stored the points and name.
    using constellation_hook_t = std::function<bool(QWidget* parent)>;

    // True with the typed address when the person confirmed one.
    using address_hook_t = std::function<bool(QWidget* parent, QString& address)>;

    static bit_pattern_hook_t& bit_pattern_editor();
    static constellation_hook_t& constellation_editor();
    static address_hook_t& address_dialog();
};
