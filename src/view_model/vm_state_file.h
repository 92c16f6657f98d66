#pragma once
// The application state file: the view model's settings as an INI file in three groups
// ("DataSource", "Modulation", "Filter") keyed by member name. Recall applies each key
// through the view model's setters, so every range and dependency rule runs.

#include <QByteArray>
#include <QString>
#include <QVariant>

class vm_main_t;

class vm_state_file_t {
public:
    // The file's bytes: three groups, keys in their documented order.
    static QByteArray build(const vm_main_t& vm);
    // A value as the settings store writes it (strings quoted and escaped where needed).
    static QString ini_value(const QVariant& value);
    // Writes the INI file; false (and the reason) when it cannot be written.
    static bool save(const vm_main_t& vm, const QString& path, QString* error = nullptr);
    // Reads every key in the order that keeps the dependencies right; missing keys read as
    // 0, false or the empty text. Does not start an Update.
    static void load(vm_main_t& vm, const QString& path);
    // A value for --set: it must read completely as the key's type (an integer, a finite
    // number, true/false) and name an entry of its table; false with the reason otherwise.
    static bool check_value(const QString& key, const QString& text, QString& error);
    static bool is_key(const QString& key);
    // True when the INI file holds at least one of the three groups.
    static bool is_state_file(const QString& path);
    // Applies one key (a member name of the file) with a value; false for an unknown key.
    static bool apply_key(vm_main_t& vm, const QString& key, const QVariant& value);
};
