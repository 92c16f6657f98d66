#include "vm_state_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <type_traits>
#include <cmath>
#include <limits>

#include "plib_type_table.h"
#include <vector>

#include "lib_phase_noise.h"
#include "plib_func.h"
#include "vm_file_util.h"
#include "vm_main.h"

namespace {

// One key of the file: where it is written, what is written and how it is read back.
struct state_key_t {
    const char* group;
    const char* name;
    std::function<QVariant(const vm_main_t&)> value;
    std::function<void(vm_main_t&, const QVariant&)> apply;  // empty: derived, not read back
    // The bounds the setter clamps into (a ranged key only).
    std::function<std::pair<QVariant, QVariant>(const vm_main_t&)> range = {};
};

// An unquoted value with commas comes back from the store as a list: rejoin it.
QString text_of(const QVariant& v)
{
    return v.type() == QVariant::StringList ? v.toStringList().join(',') : v.toString();
}

QString map_text(const lib_constellation_map_t& map)
{
    return QString::fromStdString(plib_func_t::constellation_map_to_string(map));
}

// Reads a stored value as the member's type.
template <typename T>
T from_variant(const QVariant& x)
{
    if constexpr (std::is_same_v<T, QString>) {
        return text_of(x);
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // Tolerant, as files written by others must load, but never wrapping: a number
        // beyond the type's range takes the range's end.
        bool ok = false;
        const QString t = text_of(x).trimmed();
        if constexpr (std::is_unsigned_v<T>) {
            const qulonglong u = t.toULongLong(&ok);  // exact, where a double would round
            if (ok && u <= std::numeric_limits<T>::max())
                return static_cast<T>(u);
        }
        const double d = t.toDouble(&ok);
        if (!ok || std::isnan(d))
            return x.value<T>();
        const double lo = static_cast<double>(std::numeric_limits<T>::min());
        const double hi = static_cast<double>(std::numeric_limits<T>::max());
        return d <= lo ? std::numeric_limits<T>::min() : d >= hi ? std::numeric_limits<T>::max() : static_cast<T>(d);
    } else {
        return x.value<T>();
    }
}

template <typename T>
QVariant to_variant(const T& value)
{
    if constexpr (std::is_same_v<T, uint64_t>)
        return QVariant(static_cast<qulonglong>(value));
    else
        return QVariant(value);
}

// A key for a plain member and its setter.
template <typename T, typename Arg>
state_key_t plain(const char* group, const char* name, T vm_main_t::*member, void (vm_main_t::*setter)(Arg))
{
    return {group, name, [member](const vm_main_t& m) { return to_variant(m.*member); },
            [setter](vm_main_t& m, const QVariant& x) { (m.*setter)(from_variant<std::decay_t<Arg>>(x)); }};
}

// A key for a ranged member (its value is stored) and its setter.
template <typename T>
state_key_t ranged(const char* group, const char* name, vm_range_t<T> vm_main_t::*member, void (vm_main_t::*setter)(T))
{
    return {group, name, [member](const vm_main_t& m) { return to_variant((m.*member).value); },
            [setter](vm_main_t& m, const QVariant& x) { (m.*setter)(from_variant<T>(x)); },
            [member](const vm_main_t& m) {
                return std::make_pair(to_variant((m.*member).min), to_variant((m.*member).max));
            }};
}

// In file order.
const std::vector<state_key_t>& keys()
{
    using vm = vm_main_t;
    const char* const DS = "DataSource";
    const char* const MOD = "Modulation";
    const char* const FLT = "Filter";
    const char* const IMP = "Impairments";
    static const std::vector<state_key_t> table = {
        plain(DS, "m_selectedDataSourceType", &vm::m_selectedDataSourceType, &vm::set_data_source_type),
        ranged(DS, "m_symbolLength", &vm::m_symbolLength, &vm::set_symbol_length),
        ranged(DS, "m_symbolRate", &vm::m_symbolRate, &vm::set_symbol_rate),
        plain(DS, "m_customBits", &vm::m_customBits, &vm::set_custom_bits),
        {DS, "m_bitsPerSymbol", [](const vm& m) { return QVariant(m.m_bitsPerSymbol); }, {}},  // derived
        plain(DS, "m_randomSeed", &vm::m_randomSeed, &vm::set_random_seed),
        plain(MOD, "m_modulationType", &vm::m_modulationType, &vm::set_modulation_type),
        plain(MOD, "m_selectedApskQamModulation", &vm::m_selectedApskQamModulation, &vm::set_apsk_qam_modulation),
        plain(MOD, "m_grayEnable", &vm::m_grayEnable, &vm::set_gray_enable),
        plain(MOD, "m_selectedMfskModulation", &vm::m_selectedMfskModulation, &vm::set_mfsk_modulation),
        ranged(MOD, "m_fskDeviation", &vm::m_fskDeviation, &vm::set_fsk_deviation),
        plain(MOD, "m_multitoneMode", &vm::m_multitoneMode, &vm::set_multitone_mode),
        ranged(MOD, "m_multitoneSampleRate", &vm::m_multitoneSampleRate, &vm::set_multitone_sample_rate),
        ranged(MOD, "m_multitoneFreqSpacing", &vm::m_multitoneFreqSpacing, &vm::set_multitone_freq_spacing),
        ranged(MOD, "m_multitoneStartFreq", &vm::m_multitoneStartFreq, &vm::set_multitone_start_freq),
        ranged(MOD, "m_multitoneStopFreq", &vm::m_multitoneStopFreq, &vm::set_multitone_stop_freq),
        ranged(MOD, "m_multitoneNumber", &vm::m_multitoneNumber, &vm::set_multitone_number),
        plain(MOD, "m_multitoneSingleSide", &vm::m_multitoneSingleSide, &vm::set_multitone_single_side),
        plain(MOD, "m_multitoneNotchEnable", &vm::m_multitoneNotchEnable, &vm::set_multitone_notch_enable),
        ranged(MOD, "m_multitoneNotchStartFreq", &vm::m_multitoneNotchStartFreq, &vm::set_multitone_notch_start_freq),
        ranged(MOD, "m_multitoneNotchStopFreq", &vm::m_multitoneNotchStopFreq, &vm::set_multitone_notch_stop_freq),
        plain(MOD, "m_multitonePhase", &vm::m_multitonePhase, &vm::set_multitone_phase),
        {MOD, "m_customConstellationData", [](const vm& m) { return QVariant(map_text(m.m_customConstellationData)); },
         [](vm& m, const QVariant& x) {
             m.set_custom_constellation(plib_func_t::string_to_constellation_map(text_of(x).toStdString()));
         }},
        plain(MOD, "m_customConstellationName", &vm::m_customConstellationName, &vm::set_custom_constellation_name),
        plain(MOD, "m_showConstellationSymbol", &vm::m_showConstellationSymbol, &vm::set_show_constellation_symbol),
        plain(FLT, "m_filterType", &vm::m_filterType, &vm::set_filter_type),
        ranged(FLT, "m_filterAlpha", &vm::m_filterAlpha, &vm::set_filter_alpha),
        ranged(FLT, "m_filterLength", &vm::m_filterLength, &vm::set_filter_length),
        ranged(FLT, "m_oversampling", &vm::m_oversampling, &vm::set_oversampling),
        plain(IMP, "m_impairmentsEnable", &vm::m_impairmentsEnable, &vm::set_impairments_enable),
        plain(IMP, "m_noiseEnable", &vm::m_noiseEnable, &vm::set_noise_enable),
        plain(IMP, "m_noiseReference", &vm::m_noiseReference, &vm::set_noise_reference),
        ranged(IMP, "m_noiseLevel", &vm::m_noiseLevel, &vm::set_noise_level),
        ranged(IMP, "m_iqGainImbalance", &vm::m_iqGainImbalance, &vm::set_iq_gain_imbalance),
        ranged(IMP, "m_iqQuadratureSkew", &vm::m_iqQuadratureSkew, &vm::set_iq_quadrature_skew),
        ranged(IMP, "m_iOffset", &vm::m_iOffset, &vm::set_i_offset),
        ranged(IMP, "m_qOffset", &vm::m_qOffset, &vm::set_q_offset),
        ranged(IMP, "m_frequencyOffset", &vm::m_frequencyOffset, &vm::set_frequency_offset),
        plain(IMP, "m_phaseNoiseEnable", &vm::m_phaseNoiseEnable, &vm::set_phase_noise_enable),
        plain(IMP, "m_phaseNoiseProfile", &vm::m_phaseNoiseProfile, &vm::set_phase_noise_profile),
        plain("Crest", "m_crestReductionEnable", &vm::m_crestReductionEnable, &vm::set_crest_reduction_enable),
        ranged("Crest", "m_crestTarget", &vm::m_crestTarget, &vm::set_crest_target),
    };
    return table;
}

const state_key_t* find_key(const QString& name)
{
    for (const state_key_t& key : keys())
        if (name == key.name)
            return &key;
    return nullptr;
}

// File order, except that the custom constellation comes before the family, so that
// choosing the Custom family never counts an empty constellation.
std::vector<const state_key_t*> recall_order()
{
    std::vector<const state_key_t*> order;
    for (const state_key_t& key : keys()) {
        if (!key.apply || QString(key.name) == "m_customConstellationData")
            continue;
        if (QString(key.name) == "m_modulationType")
            order.push_back(find_key("m_customConstellationData"));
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
        text += QString(key.name) + '=' + ini_value(key.value(vm)) + '\n';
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
        names << key.name;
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

namespace {

enum kind_t { TEXT, BITS, BOOL, UNSIGNED, REAL, DATA_SOURCE, FAMILY, APSK_QAM, MFSK, FILTER, MAP, NOISE_REF, PROFILE, PHASE_PLAN, CREST_TARGET };

template <class Rows, class Label>
QString codes_of(const Rows& rows, Label label)
{
    QStringList out;
    for (const auto& row : rows)
        out << QString("%1 (%2)").arg(row.code).arg(QString::fromUtf8(label(row)));
    return "one of " + out.join(", ");
}

QString family_types(int32_t family)
{
    QStringList out;
    for (const auto& row : plib_type_table_t::constellations())
        if (row.family == family && row.name != nullptr)
            out << QString("%1 (%2)").arg(row.code).arg(QString::fromUtf8(row.name));
    return "one of " + out.join(", ");
}

// What a kind of value accepts, for the refusal's text.
QString valid_values(kind_t kind)
{
    switch (kind) {
    case BITS: return "only the characters 0 and 1";
    case BOOL: return "true, false, 1 or 0";
    case UNSIGNED: return "a whole number from 0";
    case REAL: return "a finite number";
    case NOISE_REF: return "one of 0 (SNR), 1 (Es/N0), 2 (Eb/N0)";
    case PHASE_PLAN: return "one of 0 (random), 1 (zero), 2 (Newman), 3 (low crest)";
    case DATA_SOURCE:
        return codes_of(plib_type_table_t::data_sources(), [](const plib_data_source_row_t& r) { return r.name; });
    case FAMILY:
        return codes_of(plib_type_table_t::modulators(), [](const plib_modulator_row_t& r) { return r.label; });
    case FILTER: return codes_of(plib_type_table_t::filters(), [](const plib_filter_row_t& r) { return r.name; });
    case APSK_QAM: return family_types(PLIB_MODULATOR_APSK_QAM);
    case MFSK: return family_types(PLIB_MODULATOR_MFSK);
    default: return "text";
    }
}

}  // namespace

bool vm_state_file_t::check_value(const QString& key, const QString& text, QString& error)
{
    static const QMap<QString, kind_t> kinds = {
        {"m_selectedDataSourceType", DATA_SOURCE}, {"m_symbolLength", UNSIGNED}, {"m_symbolRate", UNSIGNED},
        {"m_customBits", BITS}, {"m_bitsPerSymbol", UNSIGNED}, {"m_modulationType", FAMILY},
        {"m_selectedApskQamModulation", APSK_QAM}, {"m_grayEnable", BOOL}, {"m_selectedMfskModulation", MFSK},
        {"m_fskDeviation", REAL}, {"m_multitoneMode", BOOL}, {"m_multitoneSampleRate", REAL},
        {"m_multitoneFreqSpacing", REAL}, {"m_multitoneStartFreq", REAL}, {"m_multitoneStopFreq", REAL},
        {"m_multitoneNumber", UNSIGNED}, {"m_multitoneSingleSide", BOOL}, {"m_multitoneNotchEnable", BOOL},
        {"m_multitoneNotchStartFreq", REAL}, {"m_multitoneNotchStopFreq", REAL},
        {"m_customConstellationData", MAP}, {"m_customConstellationName", TEXT},
        {"m_showConstellationSymbol", BOOL}, {"m_filterType", FILTER}, {"m_filterAlpha", REAL},
        {"m_filterLength", UNSIGNED}, {"m_oversampling", UNSIGNED}, {"m_randomSeed", UNSIGNED},
        {"m_impairmentsEnable", BOOL}, {"m_noiseEnable", BOOL}, {"m_noiseReference", NOISE_REF},
        {"m_noiseLevel", REAL}, {"m_iqGainImbalance", REAL}, {"m_iqQuadratureSkew", REAL}, {"m_iOffset", REAL},
        {"m_qOffset", REAL}, {"m_frequencyOffset", REAL}, {"m_phaseNoiseEnable", BOOL},
        {"m_phaseNoiseProfile", PROFILE}, {"m_multitonePhase", PHASE_PLAN},
        {"m_crestReductionEnable", BOOL}, {"m_crestTarget", CREST_TARGET},
    };
    const QString t = text.trimmed();
    bool ok = true;
    switch (kinds.value(key, TEXT)) {
    case TEXT: case MAP: break;
    case BITS: ok = std::all_of(t.begin(), t.end(), [](QChar c) { return c == '0' || c == '1'; }); break;
    case BOOL: ok = t == "true" || t == "false" || t == "1" || t == "0"; break;
    case UNSIGNED: {
        static const QRegularExpression digits("^\\+?\\d+$");
        ok = digits.match(t).hasMatch();
        if (ok && key == "m_randomSeed")
            t.toULongLong(&ok);  // 64 bits at most
        break;
    }
    case NOISE_REF: ok = t == "0" || t == "1" || t == "2"; break;
    case PHASE_PLAN: ok = t == "0" || t == "1" || t == "2" || t == "3"; break;
    case PROFILE: {
        std::vector<lib_phase_noise_point_t> points;
        std::string reason;
        ok = lib_phase_noise_t::parse_profile(t.toStdString(), points, reason);
        if (!ok) {
            error = QString("%1=%2 is not a valid value for %1: %3").arg(key, text, QString::fromStdString(reason));
            return false;
        }
        break;
    }
    case REAL: {
        const double v = t.toDouble(&ok);
        ok = ok && std::isfinite(v);
        break;
    }
    case CREST_TARGET: {
        const double v = t.toDouble(&ok);
        ok = ok && v >= 0.0 && v <= 20.0;  // NaN fails both
        if (!ok) {
            error = QString("%1=%2 is not a valid value for %1: a crest factor from 0 to 20 dB").arg(key, text);
            return false;
        }
        break;
    }
    default: {
        const int v = t.toInt(&ok);
        const kind_t k = kinds.value(key);
        if (ok && k == DATA_SOURCE) ok = plib_type_table_t::data_source(v) != nullptr;
        if (ok && k == FAMILY) ok = plib_type_table_t::modulator(v) != nullptr;
        if (ok && k == APSK_QAM) ok = plib_type_table_t::is_family_type(PLIB_MODULATOR_APSK_QAM, v);
        if (ok && k == MFSK) ok = plib_type_table_t::is_family_type(PLIB_MODULATOR_MFSK, v);
        if (ok && k == FILTER) ok = plib_type_table_t::filter(v) != nullptr;
    }
    }
    if (!ok)
        error = QString("%1=%2 is not a valid value for %1: %3").arg(key, text, valid_values(kinds.value(key, TEXT)));
    return ok;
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
        const QString stored = QString(key.group) + '/' + key.name;
        QString reason;
        if (ini.contains(stored) && !check_value(key.name, text_of(ini.value(stored)), reason)) {
            if (error)
                *error = reason;
            return false;
        }
    }
    // A key the file does not hold keeps its value (a cut-short file must not turn the
    // design into the lowest value of every setting).
    const auto held = [&ini](const state_key_t& key) { return ini.contains(QString(key.group) + '/' + key.name); };
    std::vector<const state_key_t*> present;
    for (const state_key_t* key : recall_order())
        if (held(*key))
            present.push_back(key);
    // Files from before the impairments hold neither them nor a seed: they mean a clean
    // design with clock-seeded randomness, whatever the window held before.
    const auto newer = [](const state_key_t& key) {
        return QString(key.group) == "Impairments" || QString(key.group) == "Crest" ||
               QString(key.name) == "m_randomSeed" || QString(key.name) == "m_multitonePhase";
    };
    if (!ini.childGroups().contains("Crest"))
        vm.reset_crest();
    if (!ini.childGroups().contains("Impairments"))
        vm.reset_impairments();
    if (!ini.contains("DataSource/m_randomSeed"))
        vm.set_random_seed(0);
    if (!ini.contains("Modulation/m_multitonePhase"))
        vm.set_multitone_phase(0);
    for (const state_key_t& key : keys())
        if (key.apply && !held(key) && !newer(key) && missing)
            missing->append(key.name);
    // Twice: the second pass brings back the values that the first clamped against the
    // model's previous settings (a symbol rate against the old oversampling, a deviation
    // against the old sample rate). Setters ignore values they already hold.
    for (int pass = 0; pass < 2; ++pass)
        for (const state_key_t* key : present)
            key->apply(vm, ini.value(QString(key->group) + '/' + key->name));
    // Multitone derives no bits per symbol: keep the saved figure.
    if (vm.m_modulationType == PLIB_MODULATOR_MULTITONE && ini.contains("DataSource/m_bitsPerSymbol")) {
        vm.m_bitsPerSymbol = ini.value("DataSource/m_bitsPerSymbol").toUInt();
        vm.update_ui();
    }
    if (unknown) {
        QSet<QString> known;
        for (const state_key_t& key : keys())
            known.insert(QString(key.group) + '/' + key.name);
        for (const QString& stored : ini.allKeys())
            if (!known.contains(stored))
                unknown->append(stored);
    }
    if (clamped)
        for (const state_key_t* key : present) {
            const QString note = taken_note(vm, key->name, text_of(ini.value(QString(key->group) + '/' + key->name)));
            if (!note.isEmpty())
                clamped->append(note);
        }
    return true;
}
