#pragma once
// The application state file: the view model's settings as an INI file in three groups
// ("DataSource", "Modulation", "Filter") keyed by member name. Recall applies each key
// through the view model's setters, so every range and dependency rule runs.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class vm_main_t;

class vm_state_file_t {
public:
    // The file's bytes: three groups, keys in their documented order.
    static QByteArray build(const vm_main_t& vm);
    // A value as the settings store writes it (strings quoted and escaped where needed).
    static QString ini_value(const QVariant& value);
    // Writes the INI file; false (and the reason) when it cannot be written.
    static bool save(const vm_main_t& vm, const QString& path, QString* error = nullptr);
    // The most bits a custom pattern may hold, and so the largest state file: the pattern,
    // one byte a bit, and far more than every other key needs.
    static constexpr qint64 MAX_PATTERN_BITS = qint64(1) << 26;
    static constexpr qint64 MAX_FILE_BYTES = MAX_PATTERN_BITS + (qint64(1) << 20);
    // Reads every key the file holds in the order that keeps the dependencies right; a key
    // it lacks keeps its value and is named in missing. A code that names no entry of its
    // table, or any value --set would refuse, refuses the whole file (false, nothing applied,
    // the reason in error); values the setters clamped are listed in clamped ("KEY=V taken
    // as W (range ...)"). Does not start an Update.
    // Keys the file holds that this version does not know (a newer version's) are left out
    // and listed in unknown.
    static bool load(vm_main_t& vm, const QString& path, QStringList* missing = nullptr, QString* error = nullptr,
                     QStringList* clamped = nullptr, QStringList* unknown = nullptr);
    // A value for --set: it must read completely as the key's type (an integer, a finite
    // number, true/false) and name an entry of its table; false with the reason otherwise.
    static bool check_value(const QString& key, const QString& text, QString& error);
    static bool is_key(const QString& key);
    // Empty when the key holds the value asked for; otherwise what it holds and why, as
    // "m_filterAlpha=1.5 taken as 1 (range 0.1 to 1)".
    static QString taken_note(const vm_main_t& vm, const QString& key, const QString& asked);
    // Gives `to` every setting of `from` through its setters, as a recall would.
    static void copy(const vm_main_t& from, vm_main_t& to);
    // Every key's value in key_names() order, and giving such values back as copy() would.
    static std::vector<QVariant> values(const vm_main_t& vm);
    static void restore(vm_main_t& vm, const std::vector<QVariant>& values);
    // Every key in file order, and a key's present value (invalid for an unknown key).
    static QStringList key_names();
    static QVariant value_of(const vm_main_t& vm, const QString& key);
    // True when the INI file holds at least one of the three groups.
    static bool is_state_file(const QString& path);
    // Applies one key (a member name of the file) with a value; false for an unknown key.
    static bool apply_key(vm_main_t& vm, const QString& key, const QVariant& value);
};
