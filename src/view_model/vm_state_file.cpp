#include "vm_state_file.h"

#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <vector>

#include "vm_file_util.h"
#include "vm_main.h"
#include "vm_setting_table.h"

namespace {

using state_key_t = vm_setting_t;

const std::vector<vm_setting_t>& keys()
{
    return vm_setting_table_t::rows();
}

const state_key_t* find_key(const QString& name)
{
    return vm_setting_table_t::find(name);
}

// File order, except that the custom constellation comes before the family, so that
// choosing the Custom family never counts an empty constellation.
std::vector<const state_key_t*> recall_order()
{
    std::vector<const state_key_t*> order;
    for (const state_key_t& key : keys()) {
        if (!key.apply || key.kind == vm_value_kind_t::MAP)
            continue;
        if (key.kind == vm_value_kind_t::FAMILY)
            order.push_back(&vm_setting_table_t::of_kind(vm_value_kind_t::MAP));
        order.push_back(&key);
    }
    return order;
}

}  // namespace

QString vm_state_file_t::ini_value(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool() ? "true" : "false";
    if (value.type() != QVariant::String)
        return value.toString();  // numbers as the settings store writes them
    const QString text = value.toString();
    // The store reads a leading "@" as a type tag and writes a plain one doubled.
    QString out = text.startsWith('@') ? QString("@") : QString();
    bool quote = text.startsWith(' ') || text.endsWith(' ');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case ',':
        case ';':
        case '=':
            quote = true;
            out += c;
            break;
        default: out += c;
        }
    }
    return quote ? '"' + out + '"' : out;
}

QByteArray vm_state_file_t::build(const vm_main_t& vm)
{
    // Written by hand so that groups and keys keep their documented order (the settings
    // store would sort them); the text is what the store itself reads back.
    QString text;
    QString group;
    for (const state_key_t& key : keys()) {
        if (group != key.group) {
            if (!group.isEmpty())
                text += '\n';
            group = key.group;
            text += '[' + group + "]\n";
        }
        text += QString(key.key) + '=' + ini_value(key.value(vm)) + '\n';
    }
    return text.toUtf8();
}

bool vm_state_file_t::save(const vm_main_t& vm, const QString& path, QString* error)
{
    QString reason;
    const bool ok = vm_file_util_t::write_file(vm.host(), path, build(vm), &reason);
    if (!ok && error)
        *error = reason;
    return ok;
}

bool vm_state_file_t::apply_key(vm_main_t& vm, const QString& name, const QVariant& value)
{
    const state_key_t* key = find_key(name);
    if (key == nullptr)
        return false;
    if (key->apply)
        key->apply(vm, value);
    return true;
}

void vm_state_file_t::copy(const vm_main_t& from, vm_main_t& to)
{
    // Twice, as for a file: values clamped against the previous settings come back.
    for (int pass = 0; pass < 2; ++pass)
        for (const state_key_t* key : recall_order())
            key->apply(to, key->value(from));
}

std::vector<QVariant> vm_state_file_t::values(const vm_main_t& vm)
{
    std::vector<QVariant> out;
    for (const state_key_t& key : keys())
        out.push_back(key.value(vm));  // texts are shared, not copied
    return out;
}

void vm_state_file_t::restore(vm_main_t& vm, const std::vector<QVariant>& values)
{
    const std::vector<state_key_t>& table = keys();
    for (int pass = 0; pass < 2; ++pass)
        for (const state_key_t* key : recall_order())
            key->apply(vm, values[static_cast<size_t>(key - table.data())]);
}

QStringList vm_state_file_t::key_names()
{
    QStringList names;
    for (const state_key_t& key : keys())
        names << key.key;
    return names;
}

QVariant vm_state_file_t::value_of(const vm_main_t& vm, const QString& name)
{
    const state_key_t* key = find_key(name);
    return key != nullptr ? key->value(vm) : QVariant();
}

bool vm_state_file_t::is_key(const QString& key)
{
    return find_key(key) != nullptr;
}

bool vm_state_file_t::check_value(const QString& key, const QString& text, QString& error)
{
    const vm_setting_t* row = vm_setting_table_t::find(key);
    if (row == nullptr)
        return true;  // is_key() tells unknown keys
    return vm_setting_table_t::check(*row, text, error);
}

namespace {

QString number_text(const QVariant& v)
{
    if (v.type() == QVariant::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Whether the effective value is the one asked for, read as the value's own type.
bool same_value(const QVariant& effective, const QString& asked)
{
    const QString t = asked.trimmed();
    bool ok = false;
    switch (effective.type()) {
    case QVariant::Bool: return (t == "true" || t == "1") == effective.toBool();
    case QVariant::ULongLong:
    case QVariant::UInt: {
        const qulonglong u = t.toULongLong(&ok);
        return ok && u == effective.toULongLong();
    }
    case QVariant::Int:
    case QVariant::LongLong: {
        const qlonglong i = t.toLongLong(&ok);
        return ok && i == effective.toLongLong();
    }
    case QVariant::Double: {
        const double d = t.toDouble(&ok);
        return ok && d == effective.toDouble();
    }
    default: return true;  // texts and maps are taken as they are written
    }
}

}  // namespace

QString vm_state_file_t::taken_note(const vm_main_t& vm, const QString& name, const QString& asked)
{
    const state_key_t* key = find_key(name);
    if (key == nullptr)
        return QString();
    const QVariant effective = key->value(vm);
    if (same_value(effective, asked))
        return QString();
    QString note = QString("%1=%2 taken as %3").arg(name, asked.trimmed(), number_text(effective));
    if (key->range) {
        const auto [lo, hi] = key->range(vm);
        note += QString(" (range %1 to %2)").arg(number_text(lo), number_text(hi));
    } else if (!key->apply) {
        note += " (derived from the other settings)";
    }
    return note;
}

namespace {

// The settings store keeps what it parsed per path and parses a file again only when its
// size or time stamp changed: a file rewritten with a value of the same length within the
// time stamps' granularity would be read as it was. A private copy is parsed instead (the
// original where none can be made).
QString private_copy(const QString& path, const QTemporaryDir& dir)
{
    const QString copy = dir.filePath("state.ini");
    return dir.isValid() && QFile::copy(path, copy) ? copy : path;
}

}  // namespace

bool vm_state_file_t::is_state_file(const QString& path)
{
    const QTemporaryDir dir;
    QSettings ini(private_copy(path, dir), QSettings::IniFormat);
    ini.setIniCodec("utf-8");  // as load() reads it
    const QStringList groups = ini.childGroups();
    for (const char* group : {"DataSource", "Modulation", "Filter"})
        if (groups.contains(group))
            return true;
    return false;
}

bool vm_state_file_t::load(vm_main_t& vm, const QString& path, QStringList* missing, QString* error,
                           QStringList* clamped, QStringList* unknown)
{
    const QTemporaryDir dir;
    QSettings ini(private_copy(path, dir), QSettings::IniFormat);
    ini.setIniCodec("utf-8");  // the files are written in UTF-8
    // A value that --set would refuse (a code that names no table entry, a seed that is not
    // a number, a Gray flag that is neither true nor false) would leave the panels showing
    // one thing and the engine computing another: such a file changes nothing.
    for (const state_key_t& key : keys()) {
        const QString stored = QString(key.group) + '/' + key.key;
        QString reason;
        if (ini.contains(stored) && !check_value(key.key, vm_setting_table_t::text_of(ini.value(stored)), reason)) {
            if (error)
                *error = reason;
            return false;
        }
    }
    // A key the file does not hold keeps its value (a cut-short file must not turn the
    // design into the lowest value of every setting).
    const auto held = [&ini](const state_key_t& key) { return ini.contains(QString(key.group) + '/' + key.key); };
    std::vector<const state_key_t*> present;
    for (const state_key_t* key : recall_order())
        if (held(*key))
            present.push_back(key);
    // Files from before the impairments hold neither them nor a seed: they mean a clean
    // design with clock-seeded randomness, whatever the window held before.
    if (!ini.childGroups().contains("Crest"))
        vm.reset_crest();
    if (!ini.childGroups().contains("Impairments"))
        vm.reset_impairments();
    if (!ini.childGroups().contains("TimeStructure"))
        vm.reset_time_structure();
    // The newer keys of the older groups (the seed, the tone phases) mean 0 when absent.
    for (const state_key_t& key : keys())
        if (key.newer && key.apply && !held(key) && QString(key.group) != "Crest" &&
            QString(key.group) != "Impairments" && QString(key.group) != "TimeStructure")
            key.apply(vm, 0);
    for (const state_key_t& key : keys())
        if (key.apply && !held(key) && !key.newer && missing)
            missing->append(key.key);
    // Twice: the second pass brings back the values that the first clamped against the
    // model's previous settings (a symbol rate against the old oversampling, a deviation
    // against the old sample rate). Setters ignore values they already hold.
    for (int pass = 0; pass < 2; ++pass)
        for (const state_key_t* key : present)
            key->apply(vm, ini.value(QString(key->group) + '/' + key->key));
    // Multitone derives no bits per symbol: keep the saved figure (the one derived key).
    for (const state_key_t& key : keys())
        if (!key.apply && held(key) && vm.m_modulationType == PLIB_MODULATOR_MULTITONE) {
            vm.m_bitsPerSymbol = ini.value(QString(key.group) + '/' + key.key).toUInt();
            vm.update_ui();
        }
    if (unknown) {
        QSet<QString> known;
        for (const state_key_t& key : keys())
            known.insert(QString(key.group) + '/' + key.key);
        for (const QString& stored : ini.allKeys())
            if (!known.contains(stored))
                unknown->append(stored);
    }
    if (clamped)
        for (const state_key_t* key : present) {
            const QString note = taken_note(
                vm, key->key, vm_setting_table_t::text_of(ini.value(QString(key->group) + '/' + key->key)));
            if (!note.isEmpty())
                clamped->append(note);
        }
    return true;
}
