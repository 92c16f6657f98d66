#include "vm_state_file.h"

#include <QFileInfo>
#include <QSettings>
#include <functional>
#include <map>

#include "plib_func.h"
#include "vm_file_util.h"
#include "vm_main.h"

namespace {

using applier_t = std::function<void(vm_main_t&, const QVariant&)>;

// An unquoted value with commas comes back from the store as a list: rejoin it.
QString text_of(const QVariant& v)
{
    return v.type() == QVariant::StringList ? v.toStringList().join(',') : v.toString();
}

const std::map<QString, applier_t>& appliers()
{
    static const std::map<QString, applier_t> table = {
        {"m_selectedDataSourceType", [](vm_main_t& vm, const QVariant& v) { vm.set_data_source_type(v.toInt()); }},
        {"m_symbolLength", [](vm_main_t& vm, const QVariant& v) { vm.set_symbol_length(v.toUInt()); }},
        {"m_symbolRate", [](vm_main_t& vm, const QVariant& v) { vm.set_symbol_rate(v.toUInt()); }},
        {"m_customBits", [](vm_main_t& vm, const QVariant& v) { vm.set_custom_bits(text_of(v)); }},
        {"m_bitsPerSymbol", [](vm_main_t&, const QVariant&) { /* derived from the modulation */ }},
        {"m_customConstellationData", [](vm_main_t& vm, const QVariant& v) {
             vm.set_custom_constellation(plib_func_t::string_to_constellation_map(text_of(v).toStdString()));
         }},
        {"m_modulationType", [](vm_main_t& vm, const QVariant& v) { vm.set_modulation_type(v.toInt()); }},
        {"m_selectedApskQamModulation", [](vm_main_t& vm, const QVariant& v) { vm.set_apsk_qam_modulation(v.toInt()); }},
        {"m_grayEnable", [](vm_main_t& vm, const QVariant& v) { vm.set_gray_enable(v.toBool()); }},
        {"m_selectedMfskModulation", [](vm_main_t& vm, const QVariant& v) { vm.set_mfsk_modulation(v.toInt()); }},
        {"m_fskDeviation", [](vm_main_t& vm, const QVariant& v) { vm.set_fsk_deviation(v.toDouble()); }},
        {"m_multitoneMode", [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_mode(v.toBool()); }},
        {"m_multitoneSampleRate", [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_sample_rate(v.toDouble()); }},
        {"m_multitoneFreqSpacing", [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_freq_spacing(v.toDouble()); }},
        {"m_multitoneStartFreq", [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_start_freq(v.toDouble()); }},
        {"m_multitoneStopFreq", [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_stop_freq(v.toDouble()); }},
        {"m_multitoneNumber", [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_number(v.toUInt()); }},
        {"m_multitoneSingleSide", [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_single_side(v.toBool()); }},
        {"m_multitoneNotchEnable", [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_notch_enable(v.toBool()); }},
        {"m_multitoneNotchStartFreq",
         [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_notch_start_freq(v.toDouble()); }},
        {"m_multitoneNotchStopFreq",
         [](vm_main_t& vm, const QVariant& v) { vm.set_multitone_notch_stop_freq(v.toDouble()); }},
        {"m_customConstellationName",
         [](vm_main_t& vm, const QVariant& v) { vm.set_custom_constellation_name(text_of(v)); }},
        {"m_showConstellationSymbol",
         [](vm_main_t& vm, const QVariant& v) { vm.set_show_constellation_symbol(v.toBool()); }},
        {"m_filterType", [](vm_main_t& vm, const QVariant& v) { vm.set_filter_type(v.toInt()); }},
        {"m_filterAlpha", [](vm_main_t& vm, const QVariant& v) { vm.set_filter_alpha(v.toDouble()); }},
        {"m_filterLength", [](vm_main_t& vm, const QVariant& v) { vm.set_filter_length(v.toUInt()); }},
        {"m_oversampling", [](vm_main_t& vm, const QVariant& v) { vm.set_oversampling(v.toUInt()); }},
    };
    return table;
}

}  // namespace

const QStringList& vm_state_file_t::recall_order()
{
    // The custom constellation comes before the family, so that choosing the Custom family
    // never counts an empty constellation.
    static const QStringList order = {
        "m_selectedDataSourceType", "m_symbolLength", "m_symbolRate", "m_customBits",
        "m_customConstellationData", "m_modulationType", "m_selectedApskQamModulation", "m_grayEnable",
        "m_selectedMfskModulation", "m_fskDeviation", "m_multitoneMode", "m_multitoneSampleRate",
        "m_multitoneFreqSpacing", "m_multitoneStartFreq", "m_multitoneStopFreq", "m_multitoneNumber",
        "m_multitoneSingleSide", "m_multitoneNotchEnable", "m_multitoneNotchStartFreq", "m_multitoneNotchStopFreq",
        "m_customConstellationName", "m_showConstellationSymbol",
        "m_filterType", "m_filterAlpha", "m_filterLength", "m_oversampling",
    };
    return order;
}

QString vm_state_file_t::group_of(const QString& key)
{
    static const QStringList data_source = {"m_selectedDataSourceType", "m_symbolLength", "m_symbolRate",
                                            "m_customBits", "m_bitsPerSymbol"};
    static const QStringList filter = {"m_filterType", "m_filterAlpha", "m_filterLength", "m_oversampling"};
    if (data_source.contains(key))
        return "DataSource";
    if (filter.contains(key))
        return "Filter";
    return "Modulation";
}

bool vm_state_file_t::apply_key(vm_main_t& vm, const QString& key, const QVariant& value)
{
    const auto it = appliers().find(key);
    if (it == appliers().end())
        return false;
    it->second(vm, value);
    return true;
}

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
    const QList<QPair<QString, QVariant>> data_source = {
        {"m_selectedDataSourceType", vm.m_selectedDataSourceType},
        {"m_symbolLength", vm.m_symbolLength.value},
        {"m_symbolRate", static_cast<qulonglong>(vm.m_symbolRate.value)},
        {"m_customBits", vm.m_customBits},
        {"m_bitsPerSymbol", vm.m_bitsPerSymbol},
    };
    const QList<QPair<QString, QVariant>> modulation = {
        {"m_modulationType", vm.m_modulationType},
        {"m_selectedApskQamModulation", vm.m_selectedApskQamModulation},
        {"m_grayEnable", vm.m_grayEnable},
        {"m_selectedMfskModulation", vm.m_selectedMfskModulation},
        {"m_fskDeviation", vm.m_fskDeviation.value},
        {"m_multitoneMode", vm.m_multitoneMode},
        {"m_multitoneSampleRate", vm.m_multitoneSampleRate.value},
        {"m_multitoneFreqSpacing", vm.m_multitoneFreqSpacing.value},
        {"m_multitoneStartFreq", vm.m_multitoneStartFreq.value},
        {"m_multitoneStopFreq", vm.m_multitoneStopFreq.value},
        {"m_multitoneNumber", vm.m_multitoneNumber.value},
        {"m_multitoneSingleSide", vm.m_multitoneSingleSide},
        {"m_multitoneNotchEnable", vm.m_multitoneNotchEnable},
        {"m_multitoneNotchStartFreq", vm.m_multitoneNotchStartFreq.value},
        {"m_multitoneNotchStopFreq", vm.m_multitoneNotchStopFreq.value},
        {"m_customConstellationData",
         QString::fromStdString(plib_func_t::constellation_map_to_string(vm.m_customConstellationData))},
        {"m_customConstellationName", vm.m_customConstellationName},
        {"m_showConstellationSymbol", vm.m_showConstellationSymbol},
    };
    const QList<QPair<QString, QVariant>> filter = {
        {"m_filterType", vm.m_filterType},
        {"m_filterAlpha", vm.m_filterAlpha.value},
        {"m_filterLength", vm.m_filterLength.value},
        {"m_oversampling", vm.m_oversampling.value},
    };
    QString text;
    for (const auto& [group, keys] : {qMakePair(QString("DataSource"), data_source),
                                      qMakePair(QString("Modulation"), modulation),
                                      qMakePair(QString("Filter"), filter)}) {
        if (!text.isEmpty())
            text += '\n';
        text += '[' + group + "]\n";
        for (const auto& [key, value] : keys)
            text += key + '=' + ini_value(value) + '\n';
    }
    return text.toUtf8();
}

bool vm_state_file_t::save(const vm_main_t& vm, const QString& path, QString* error)
{
    QString reason;
    const bool ok = vm_file_util_t::write_file(path, build(vm), &reason);
    if (!ok && error)
        *error = reason;
    return ok;
}

void vm_state_file_t::load(vm_main_t& vm, const QString& path)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("utf-8");  // the files are written in UTF-8
    for (const QString& key : recall_order())
        apply_key(vm, key, ini.value(group_of(key) + "/" + key));
    // Multitone derives no bits per symbol: keep the saved figure.
    if (vm.m_modulationType == PLIB_MODULATOR_MULTITONE && ini.contains("DataSource/m_bitsPerSymbol")) {
        vm.m_bitsPerSymbol = ini.value("DataSource/m_bitsPerSymbol").toUInt();
        vm.update_ui();
    }
}
