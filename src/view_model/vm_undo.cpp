#include "vm_undo.h"

#include <QMap>
#include <QTimer>
#include <cmath>

#include "plib_func.h"
#include "vm_main.h"
#include "vm_state_file.h"

namespace {

// What the panels call each setting.
const QMap<QString, QString>& labels()
{
    static const QMap<QString, QString> names = {
        {"m_selectedDataSourceType", "Data Source"}, {"m_symbolLength", "Symbol Length"},
        {"m_symbolRate", "Symbol Rate"}, {"m_customBits", "Bit Pattern"}, {"m_randomSeed", "Random Seed"},
        {"m_modulationType", "Modulation Family"}, {"m_selectedApskQamModulation", "Modulation"},
        {"m_grayEnable", "Gray"}, {"m_selectedMfskModulation", "Modulation"}, {"m_fskDeviation", "FSK Dev"},
        {"m_multitoneMode", "Multitone Mode"}, {"m_multitoneSampleRate", "Sample Rate"},
        {"m_multitoneFreqSpacing", "Freq Spacing"}, {"m_multitoneStartFreq", "Start Freq"},
        {"m_multitoneStopFreq", "Stop Freq"}, {"m_multitoneNumber", "Tone Number"},
        {"m_multitoneSingleSide", "Single Side"}, {"m_multitoneNotchEnable", "Notch"},
        {"m_multitoneNotchStartFreq", "Notch Start"}, {"m_multitoneNotchStopFreq", "Notch Stop"},
        {"m_multitonePhase", "Tone Phases"}, {"m_customConstellationData", "Custom Constellation"},
        {"m_customConstellationName", "Constellation Name"}, {"m_showConstellationSymbol", "Show Symbol"},
        {"m_filterType", "Filter Type"}, {"m_filterAlpha", "Filter Alpha"}, {"m_filterLength", "Filter Length"},
        {"m_oversampling", "Oversampling"}, {"m_impairmentsEnable", "Impairments"}, {"m_noiseEnable", "Noise"},
        {"m_noiseReference", "Noise Reference"}, {"m_noiseLevel", "Noise Level"},
        {"m_iqGainImbalance", "Gain Imbalance"}, {"m_iqQuadratureSkew", "Quadrature Skew"},
        {"m_iOffset", "I Offset"}, {"m_qOffset", "Q Offset"}, {"m_frequencyOffset", "Frequency Offset"},
        {"m_phaseNoiseEnable", "Phase Noise"}, {"m_phaseNoiseProfile", "Phase Noise Profile"},
        {"m_crestReductionEnable", "Crest"}, {"m_crestTarget", "Crest Target"},
    };
    return names;
}

// A number as a person reads it on a field: 2 M, 250 k, 0.35.
QString eng(double v)
{
    static const char* const prefixes[] = {"", " k", " M", " G"};
    int p = 0;
    while (std::fabs(v) >= 1000.0 && p < 3) {
        v /= 1000.0;
        ++p;
    }
    return QString::number(v, 'g', 6) + prefixes[p];
}

QString value_text(const QString& key, const QVariant& v)
{
    if (key == "m_selectedApskQamModulation" || key == "m_selectedMfskModulation")
        return QString::fromStdString(plib_func_t::get_constellation_name(v.toInt()));
    if (key == "m_filterType")
        return QString::fromStdString(plib_func_t::get_filter_name(v.toInt()));
    if (key == "m_selectedDataSourceType")
        return QString::fromStdString(plib_func_t::get_data_source_name(v.toInt()));
    switch (v.type()) {
    case QVariant::Bool: return v.toBool() ? "On" : "Off";
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double: return eng(v.toDouble());
    default: return QString();  // texts, patterns and maps: the name says enough
    }
}

}  // namespace

vm_undo_t::vm_undo_t(vm_main_t* vm, QObject* parent) : QObject(parent), m_vm(vm), m_current(_snapshot())
{
    connect(vm, &vm_main_t::sig_setting_changed, this, [this] {
        if (!m_applying)
            _schedule();
    });
}

vm_undo_t::snapshot_t vm_undo_t::_snapshot() const
{
    return vm_state_file_t::values(*m_vm);
}

void vm_undo_t::_schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &vm_undo_t::settle);
}

void vm_undo_t::name_next(const QString& name)
{
    m_nextName = name;
    _schedule();
}

QString vm_undo_t::_name_of(const snapshot_t& before, const snapshot_t& after) const
{
    const QStringList keys = vm_state_file_t::key_names();
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] == after[i] || keys[static_cast<int>(i)] == "m_bitsPerSymbol")
            continue;
        const QString& key = keys[static_cast<int>(i)];
        const QString value = value_text(key, after[i]);
        return labels().value(key, key) + (value.isEmpty() ? QString() : ' ' + value);
    }
    return "Change";
}

void vm_undo_t::settle()
{
    m_scheduled = false;
    const QString name = std::exchange(m_nextName, QString());
    snapshot_t now = _snapshot();
    if (now == m_current)
        return;
    m_undo.push_back({m_current, now, name.isEmpty() ? _name_of(m_current, now) : name});
    if (m_undo.size() > MOST_STEPS)
        m_undo.erase(m_undo.begin());
    m_redo.clear();
    m_current = std::move(now);
    emit sig_changed();
}

void vm_undo_t::reset()
{
    m_undo.clear();
    m_redo.clear();
    m_nextName.clear();
    m_current = _snapshot();
    emit sig_changed();
}

void vm_undo_t::_apply(const snapshot_t& values)
{
    m_applying = true;
    vm_state_file_t::restore(*m_vm, values);
    m_applying = false;
    m_current = _snapshot();
    emit sig_changed();
}

void vm_undo_t::undo()
{
    settle();  // a change of this very turn is a step of its own first
    if (m_undo.empty())
        return;
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    _apply(m_redo.back().before);
}

void vm_undo_t::redo()
{
    settle();
    if (m_redo.empty())
        return;
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    _apply(m_undo.back().after);
}

QString vm_undo_t::undo_text() const
{
    return m_undo.empty() ? QString("Undo") : "Undo " + m_undo.back().name;
}

QString vm_undo_t::redo_text() const
{
    return m_redo.empty() ? QString("Redo") : "Redo " + m_redo.back().name;
}
