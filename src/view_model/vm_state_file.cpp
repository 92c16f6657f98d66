#include "vm_state_file.h"

#include <QSettings>
#include <functional>
#include <vector>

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

// In file order.
const std::vector<state_key_t>& keys()
{
    using vm = vm_main_t;
    using v = QVariant;
    static const std::vector<state_key_t> table = {
        {"DataSource", "m_selectedDataSourceType", [](const vm& m) { return v(m.m_selectedDataSourceType); },
         [](vm& m, const v& x) { m.set_data_source_type(x.toInt()); }},
        {"DataSource", "m_symbolLength", [](const vm& m) { return v(m.m_symbolLength.value); },
         [](vm& m, const v& x) { m.set_symbol_length(x.toUInt()); }},
        {"DataSource", "m_symbolRate", [](const vm& m) { return v(static_cast<qulonglong>(m.m_symbolRate.value)); },
         [](vm& m, const v& x) { m.set_symbol_rate(x.toUInt()); }},
        {"DataSource", "m_customBits", [](const vm& m) { return v(m.m_customBits); },
         [](vm& m, const v& x) { m.set_custom_bits(text_of(x)); }},
        {"DataSource", "m_bitsPerSymbol", [](const vm& m) { return v(m.m_bitsPerSymbol); }, {}},
        {"Modulation", "m_modulationType", [](const vm& m) { return v(m.m_modulationType); },
         [](vm& m, const v& x) { m.set_modulation_type(x.toInt()); }},
        {"Modulation", "m_selectedApskQamModulation", [](const vm& m) { return v(m.m_selectedApskQamModulation); },
         [](vm& m, const v& x) { m.set_apsk_qam_modulation(x.toInt()); }},
        {"Modulation", "m_grayEnable", [](const vm& m) { return v(m.m_grayEnable); },
         [](vm& m, const v& x) { m.set_gray_enable(x.toBool()); }},
        {"Modulation", "m_selectedMfskModulation", [](const vm& m) { return v(m.m_selectedMfskModulation); },
         [](vm& m, const v& x) { m.set_mfsk_modulation(x.toInt()); }},
        {"Modulation", "m_fskDeviation", [](const vm& m) { return v(m.m_fskDeviation.value); },
         [](vm& m, const v& x) { m.set_fsk_deviation(x.toDouble()); }},
        {"Modulation", "m_multitoneMode", [](const vm& m) { return v(m.m_multitoneMode); },
         [](vm& m, const v& x) { m.set_multitone_mode(x.toBool()); }},
        {"Modulation", "m_multitoneSampleRate", [](const vm& m) { return v(m.m_multitoneSampleRate.value); },
         [](vm& m, const v& x) { m.set_multitone_sample_rate(x.toDouble()); }},
        {"Modulation", "m_multitoneFreqSpacing", [](const vm& m) { return v(m.m_multitoneFreqSpacing.value); },
         [](vm& m, const v& x) { m.set_multitone_freq_spacing(x.toDouble()); }},
        {"Modulation", "m_multitoneStartFreq", [](const vm& m) { return v(m.m_multitoneStartFreq.value); },
         [](vm& m, const v& x) { m.set_multitone_start_freq(x.toDouble()); }},
        {"Modulation", "m_multitoneStopFreq", [](const vm& m) { return v(m.m_multitoneStopFreq.value); },
         [](vm& m, const v& x) { m.set_multitone_stop_freq(x.toDouble()); }},
        {"Modulation", "m_multitoneNumber", [](const vm& m) { return v(m.m_multitoneNumber.value); },
         [](vm& m, const v& x) { m.set_multitone_number(x.toUInt()); }},
        {"Modulation", "m_multitoneSingleSide", [](const vm& m) { return v(m.m_multitoneSingleSide); },
         [](vm& m, const v& x) { m.set_multitone_single_side(x.toBool()); }},
        {"Modulation", "m_multitoneNotchEnable", [](const vm& m) { return v(m.m_multitoneNotchEnable); },
         [](vm& m, const v& x) { m.set_multitone_notch_enable(x.toBool()); }},
        {"Modulation", "m_multitoneNotchStartFreq", [](const vm& m) { return v(m.m_multitoneNotchStartFreq.value); },
         [](vm& m, const v& x) { m.set_multitone_notch_start_freq(x.toDouble()); }},
        {"Modulation", "m_multitoneNotchStopFreq", [](const vm& m) { return v(m.m_multitoneNotchStopFreq.value); },
         [](vm& m, const v& x) { m.set_multitone_notch_stop_freq(x.toDouble()); }},
        {"Modulation", "m_customConstellationData", [](const vm& m) { return v(map_text(m.m_customConstellationData)); },
         [](vm& m, const v& x) {
             m.set_custom_constellation(plib_func_t::string_to_constellation_map(text_of(x).toStdString()));
         }},
        {"Modulation", "m_customConstellationName", [](const vm& m) { return v(m.m_customConstellationName); },
         [](vm& m, const v& x) { m.set_custom_constellation_name(text_of(x)); }},
        {"Modulation", "m_showConstellationSymbol", [](const vm& m) { return v(m.m_showConstellationSymbol); },
         [](vm& m, const v& x) { m.set_show_constellation_symbol(x.toBool()); }},
        {"Filter", "m_filterType", [](const vm& m) { return v(m.m_filterType); },
         [](vm& m, const v& x) { m.set_filter_type(x.toInt()); }},
        {"Filter", "m_filterAlpha", [](const vm& m) { return v(m.m_filterAlpha.value); },
         [](vm& m, const v& x) { m.set_filter_alpha(x.toDouble()); }},
        {"Filter", "m_filterLength", [](const vm& m) { return v(m.m_filterLength.value); },
         [](vm& m, const v& x) { m.set_filter_length(x.toUInt()); }},
        {"Filter", "m_oversampling", [](const vm& m) { return v(m.m_oversampling.value); },
         [](vm& m, const v& x) { m.set_oversampling(x.toUInt()); }},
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
    QString out;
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

void vm_state_file_t::load(vm_main_t& vm, const QString& path)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("utf-8");  // the files are written in UTF-8
    for (const state_key_t* key : recall_order())
        key->apply(vm, ini.value(QString(key->group) + '/' + key->name));
    // Multitone derives no bits per symbol: keep the saved figure.
    if (vm.m_modulationType == PLIB_MODULATOR_MULTITONE && ini.contains("DataSource/m_bitsPerSymbol")) {
        vm.m_bitsPerSymbol = ini.value("DataSource/m_bitsPerSymbol").toUInt();
        vm.update_ui();
    }
}
