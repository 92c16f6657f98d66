/*
 * Keeps one table that ties a setting of the model to its setter and to the names it goes by in
 * stored files, on the command line, in waveform headers, in the meta and in the report. A row
 * holds member pointers and small functions rather than values, so the one table, built on first
 * use and then constant, serves whichever vm_main_t is passed in. Text from a user goes through
 * check before a row's apply, because the conversion inside apply is tolerant and bends bad input
 * instead of refusing it. Text from a header goes through readable and then apply_header in the
 * same way. Going out, header_value, sigmf_value and report_values format the same rows, so a
 * field written by one has to stay readable by its counterpart.
 */
#include "vm_setting_table.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "lib_phase_noise.h"
#include "plib_func.h"
#include "plib_type_table.h"
#include "vm_main.h"
#include "vm_vocabulary.h"

namespace {

// Reads a stored value as the member's type.
template <typename T> T from_variant(const QVariant& x)
{
    if constexpr (std::is_same_v<T, QString>) {
        // Goes through text_of so that a value which arrives as a string list is put back together
        // instead of being lost.
        return vm_setting_table_t::text_of(x);
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // Tolerant, as files written by others must load, but never wrapping: a number
        // beyond the type's range takes the range's end.
        bool ok = false;
        // Numbers are read from their text whatever type the variant has, so a stored int, double
        // or string takes the same path.
        const QString t = vm_setting_table_t::text_of(x).trimmed();
        if constexpr (std::is_unsigned_v<T>) {
            const qulonglong u = t.toULongLong(&ok);  // exact, where a double would round
            // A value that parses but does not fit falls through to the double path and saturates
            // there: 5000000000 for a 32-bit unsigned member ends as 4294967295.
            if (ok && u <= std::numeric_limits<T>::max())
                return static_cast<T>(u);
        }
        // Catches what the integer parse refuses: "12.7" becomes 12, "1e3" becomes 1000, and "-3"
        // for an unsigned member becomes 0.
        const double d = t.toDouble(&ok);
        // Text that is no number is left to QVariant's own conversion, so a stored bool true,
        // whose text is "true", still reads as 1 in an int.
        if (!ok || std::isnan(d))
            return x.value<T>();
        const double lo = static_cast<double>(std::numeric_limits<T>::min());
        const double hi = static_cast<double>(std::numeric_limits<T>::max());
        // The comparisons include the ends because the largest 64-bit value rounds up to 2^64 as a
        // double; casting that back would be undefined, so d has to be strictly below hi before
        // the cast.
        return d <= lo ? std::numeric_limits<T>::min() : d >= hi ? std::numeric_limits<T>::max() : static_cast<T>(d);
    } else {
        // Bools and floating-point values take QVariant's conversion as it is, without a
        // finiteness test; check and readable are where NaN and infinity are refused.
        return x.value<T>();
    }
}

template <typename T> QVariant to_variant(const T& value)
{
    // On platforms where uint64_t is unsigned long, QVariant has no constructor that matches it
    // exactly and the call would be ambiguous, hence the cast to qulonglong.
    if constexpr (std::is_same_v<T, uint64_t>)
        return QVariant(static_cast<qulonglong>(value));
    else
        return QVariant(value);
}

// A row for a plain member and its setter.
template <typename T, typename Arg>
vm_setting_t plain(const char* group, const char* key, const char* label, vm_value_kind_t kind, T vm_main_t::*member,
                   void (vm_main_t::*setter)(Arg))
{
    // The functions start empty, and range stays so: a plain member has no limits to offer, so a
    // caller has to test range before calling it.
    vm_setting_t row{group, key, label, kind, {}, {}, {}};
    // Captures the pointer to the member, not a model, which is what lets a row in the static
    // table read any vm_main_t.
    row.value = [member](const vm_main_t& m) { return to_variant(m.*member); };
    // A setter may take its argument by const reference; decay strips that so from_variant is
    // asked for a real value type. The target is the setter's type, which can differ from the
    // member's.
    row.apply = [setter](vm_main_t& m, const QVariant& x) { (m.*setter)(from_variant<std::decay_t<Arg>>(x)); };
    return row;
}

// A row for a ranged member (its value is stored) and its setter.
template <typename T>
vm_setting_t ranged(const char* group, const char* key, const char* label, vm_value_kind_t kind,
                    vm_range_t<T> vm_main_t::*member, void (vm_main_t::*setter)(T))
{
    vm_setting_t row{group, key, label, kind, {}, {}, {}};
    row.value = [member](const vm_main_t& m) { return to_variant((m.*member).value); };
    // The conversion bounds the number to what T can hold, not to the member's min and max; the
    // setter receives it unclamped.
    row.apply = [setter](vm_main_t& m, const QVariant& x) { (m.*setter)(from_variant<T>(x)); };
    // The limits are read from the model at each call and not stored in the row, as they are
    // members of the model and can differ between models or change with other settings.
    row.range = [member](const vm_main_t& m) {
        return std::make_pair(to_variant((m.*member).min), to_variant((m.*member).max));
    };
    return row;
}

// This and the three wrappers below take a row by value and hand it back, so they nest around
// plain or ranged in any order. The names they store are string literals, which outlive the static
// table.
vm_setting_t with(vm_setting_t row, const char* alias, bool newer = false)
{
    row.alias = alias;
    row.newer = newer;
    return row;
}

// The digits are significant digits and matter for REAL and CREST_TARGET rows, which header_value
// prints in 'g' format: with 6, 0.123456789 is written as 0.123457, with the default 10 as
// 0.123456789.
vm_setting_t header(vm_setting_t row, const char* field, int at, vm_header_when_t when, int digits = 10)
{
    row.header = field;
    row.header_at = at;
    row.header_when = when;
    row.header_digits = digits;
    return row;
}

// Giving a row this name is what admits it to the meta; in_sigmf refuses a row without one.
vm_setting_t sigmf(vm_setting_t row, const char* name)
{
    row.sigmf = name;
    return row;
}

// The name in only_if must be the key of another row, spelled exactly, since report_values looks
// it up with find and uses the result without a null test. That row's value is read as a bool.
vm_setting_t report(vm_setting_t row, const char* name, vm_report_in_t in, const char* only_if = nullptr)
{
    row.report = name;
    row.report_in = in;
    row.report_if = only_if;
    return row;
}

// The lookups below return the first match, so a key, an alias or a header field must not occur
// twice. A new row needs a kind whose rules in check, readable, header_value and apply_header suit
// it, because those switch on the kind and not on the key.
std::vector<vm_setting_t> build_rows()
{
    using vm = vm_main_t;
    using K = vm_value_kind_t;
    using W = vm_header_when_t;
    const char* const DS = "DataSource";
    const char* const MOD = "Modulation";
    const char* const FLT = "Filter";
    const char* const IMP = "Impairments";
    const char* const CREST = "Crest";
    const char* const TIME = "TimeStructure";
    // Built by hand because it gets no apply function: the row can be read but not set. Code that
    // walks the rows has to test apply before calling it, as apply_header does.
    vm_setting_t bits_per_symbol{DS, "m_bitsPerSymbol", "Bits per Symbol", K::UNSIGNED, {}, {}, {}};
    bits_per_symbol.value = [](const vm& m) { return QVariant(m.m_bitsPerSymbol); };  // derived
    // The map is not a type a QVariant can take directly, so the row carries it as text in both
    // directions through the plib_func_t pair, and the two conversions must remain inverses of
    // each other.
    vm_setting_t custom_map{MOD, "m_customConstellationData", "Custom Constellation", K::MAP, {}, {}, {}};
    custom_map.value = [](const vm& m) {
        return QVariant(QString::fromStdString(plib_func_t::constellation_map_to_string(m.m_customConstellationData)));
    };
    custom_map.apply = [](vm& m, const QVariant& x) {
        m.set_custom_constellation(
            plib_func_t::string_to_constellation_map(vm_setting_table_t::text_of(x).toStdString()));
    };
    vm_setting_t family = sigmf(header(plain(MOD, "m_modulationType", "Modulation Family", K::FAMILY,
                                             &vm::m_modulationType, &vm::set_modulation_type),
                                       "ModulationType", 40, W::ALWAYS),
                                "modulation");
    // header_value returns this text before it looks at the kind, so the field carries the
    // modulation's name and not the bare family code. apply_header relies on that, as it derives
    // both family and type from the one name.
    family.header_text = [](const vm& m) { return m.get_modulation_name(); };
    // The offset the waveform has: whole cycles over it.
    vm_setting_t frequency_offset = sigmf(header(with(ranged(IMP, "m_frequencyOffset", "Frequency Offset", K::REAL,
                                                             &vm::m_frequencyOffset, &vm::set_frequency_offset),
                                                      "frequency_offset", true),
                                                 "FrequencyOffset", 220, W::IMPAIRMENTS),
                                          "frequency_offset_hz");
    // Header and meta pick this up through as_set, while value still gives the offset as it was
    // asked for. The row has no report name because impairments_of in the report inserts
    // frequency_offset_hz itself.
    frequency_offset.effective = [](const vm& m) { return QVariant(m.applied_frequency_offset()); };
    // The keys m_noiseEnable and m_phaseNoiseEnable are named again as report conditions of other
    // rows, so renaming one means changing both places. The random seed is listed with the data
    // source, yet its header field follows the impairments condition.
    return {
        sigmf(header(with(plain(DS, "m_selectedDataSourceType", "Data Source", K::DATA_SOURCE,
                                &vm::m_selectedDataSourceType, &vm::set_data_source_type),
                          "data_source"),
                     "DataSourceType", 10, W::ALWAYS),
              "data_source"),
        sigmf(header(with(ranged(DS, "m_symbolLength", "Symbol Length", K::UNSIGNED, &vm::m_symbolLength,
                                 &vm::set_symbol_length),
                          "symbols"),
                     "SymbolLength", 20, W::ALWAYS),
              "symbol_length"),
        sigmf(
            header(with(ranged(DS, "m_symbolRate", "Symbol Rate", K::UNSIGNED, &vm::m_symbolRate, &vm::set_symbol_rate),
                        "symbol_rate"),
                   "SymbolRate", 30, W::ALWAYS),
            "symbol_rate"),
        plain(DS, "m_customBits", "Bit Pattern", K::BITS, &vm::m_customBits, &vm::set_custom_bits),
        bits_per_symbol,
        report(sigmf(header(with(plain(DS, "m_randomSeed", "Random Seed", K::SEED, &vm::m_randomSeed,
                                       &vm::set_random_seed),
                                 "seed", true),
                            "RandomSeed", 260, W::IMPAIRMENTS),
                     "random_seed"),
               "random_seed", vm_report_in_t::IMPAIRMENTS),
        family,
        plain(MOD, "m_selectedApskQamModulation", "Modulation", K::APSK_QAM, &vm::m_selectedApskQamModulation,
              &vm::set_apsk_qam_modulation),
        sigmf(with(plain(MOD, "m_grayEnable", "Gray", K::BOOL, &vm::m_grayEnable, &vm::set_gray_enable), "gray"),
              "gray"),
        plain(MOD, "m_selectedMfskModulation", "Modulation", K::MFSK, &vm::m_selectedMfskModulation,
              &vm::set_mfsk_modulation),
        sigmf(
            header(with(ranged(MOD, "m_fskDeviation", "FSK Dev", K::REAL, &vm::m_fskDeviation, &vm::set_fsk_deviation),
                        "fsk_deviation"),
                   "FskDeviation", 50, W::MFSK, 6),
            "fsk_deviation"),
        plain(MOD, "m_multitoneMode", "Multitone Mode", K::BOOL, &vm::m_multitoneMode, &vm::set_multitone_mode),
        ranged(MOD, "m_multitoneSampleRate", "Sample Rate", K::REAL, &vm::m_multitoneSampleRate,
               &vm::set_multitone_sample_rate),
        ranged(MOD, "m_multitoneFreqSpacing", "Freq Spacing", K::REAL, &vm::m_multitoneFreqSpacing,
               &vm::set_multitone_freq_spacing),
        ranged(MOD, "m_multitoneStartFreq", "Start Freq", K::REAL, &vm::m_multitoneStartFreq,
               &vm::set_multitone_start_freq),
        ranged(MOD, "m_multitoneStopFreq", "Stop Freq", K::REAL, &vm::m_multitoneStopFreq,
               &vm::set_multitone_stop_freq),
        with(ranged(MOD, "m_multitoneNumber", "Tone Number", K::UNSIGNED, &vm::m_multitoneNumber,
                    &vm::set_multitone_number),
             "tones"),
        plain(MOD, "m_multitoneSingleSide", "Single Side", K::BOOL, &vm::m_multitoneSingleSide,
              &vm::set_multitone_single_side),
        plain(MOD, "m_multitoneNotchEnable", "Notch", K::BOOL, &vm::m_multitoneNotchEnable,
              &vm::set_multitone_notch_enable),
        ranged(MOD, "m_multitoneNotchStartFreq", "Notch Start", K::REAL, &vm::m_multitoneNotchStartFreq,
               &vm::set_multitone_notch_start_freq),
        ranged(MOD, "m_multitoneNotchStopFreq", "Notch Stop", K::REAL, &vm::m_multitoneNotchStopFreq,
               &vm::set_multitone_notch_stop_freq),
        sigmf(header(with(plain(MOD, "m_multitonePhase", "Tone Phases", K::PHASE_PLAN, &vm::m_multitonePhase,
                                &vm::set_multitone_phase),
                          "multitone_phase", true),
                     "MultitonePhase", 130, W::MULTITONE_PHASE),
              "multitone_phase"),
        custom_map,
        plain(MOD, "m_customConstellationName", "Constellation Name", K::TEXT, &vm::m_customConstellationName,
              &vm::set_custom_constellation_name),
        plain(MOD, "m_showConstellationSymbol", "Show Symbol", K::BOOL, &vm::m_showConstellationSymbol,
              &vm::set_show_constellation_symbol),
        sigmf(header(with(plain(FLT, "m_filterType", "Filter Type", K::FILTER, &vm::m_filterType, &vm::set_filter_type),
                          "filter"),
                     "FilterType", 60, W::ALWAYS),
              "filter"),
        sigmf(header(
                  with(ranged(FLT, "m_filterAlpha", "Filter Alpha", K::REAL, &vm::m_filterAlpha, &vm::set_filter_alpha),
                       "alpha"),
                  "FilterAlpha", 70, W::ALWAYS, 6),
              "filter_alpha"),
        sigmf(header(with(ranged(FLT, "m_filterLength", "Filter Length", K::UNSIGNED, &vm::m_filterLength,
                                 &vm::set_filter_length),
                          "filter_length"),
                     "FilterLength", 80, W::ALWAYS),
              "filter_length"),
        sigmf(header(with(ranged(FLT, "m_oversampling", "Oversampling", K::UNSIGNED, &vm::m_oversampling,
                                 &vm::set_oversampling),
                          "oversampling"),
                     "OverSampling", 90, W::ALWAYS),
              "oversampling"),
        sigmf(header(with(plain(IMP, "m_impairmentsEnable", "Impairments", K::BOOL, &vm::m_impairmentsEnable,
                                &vm::set_impairments_enable),
                          "impairments", true),
                     "Impairments", 140, W::IMPAIRMENTS),
              "impairments"),
        sigmf(header(with(plain(IMP, "m_noiseEnable", "Noise", K::BOOL, &vm::m_noiseEnable, &vm::set_noise_enable),
                          "noise", true),
                     "NoiseEnable", 150, W::IMPAIRMENTS),
              "noise"),
        report(sigmf(header(with(plain(IMP, "m_noiseReference", "Noise Reference", K::NOISE_REF, &vm::m_noiseReference,
                                       &vm::set_noise_reference),
                                 "noise_reference", true),
                            "NoiseReference", 160, W::IMPAIRMENTS),
                     "noise_reference"),
               "noise_reference", vm_report_in_t::IMPAIRMENTS, "m_noiseEnable"),
        report(sigmf(header(with(ranged(IMP, "m_noiseLevel", "Noise Level", K::REAL, &vm::m_noiseLevel,
                                        &vm::set_noise_level),
                                 "noise_level", true),
                            "NoiseLevel", 170, W::IMPAIRMENTS),
                     "noise_level_db"),
               "noise_level_db", vm_report_in_t::IMPAIRMENTS, "m_noiseEnable"),
        report(sigmf(header(with(ranged(IMP, "m_iqGainImbalance", "Gain Imbalance", K::REAL, &vm::m_iqGainImbalance,
                                        &vm::set_iq_gain_imbalance),
                                 "gain_imbalance", true),
                            "IQGainImbalance", 180, W::IMPAIRMENTS),
                     "iq_gain_imbalance_db"),
               "gain_imbalance_db", vm_report_in_t::IMPAIRMENTS),
        report(sigmf(header(with(ranged(IMP, "m_iqQuadratureSkew", "Quadrature Skew", K::REAL, &vm::m_iqQuadratureSkew,
                                        &vm::set_iq_quadrature_skew),
                                 "quadrature_skew", true),
                            "IQQuadratureSkew", 190, W::IMPAIRMENTS),
                     "iq_quadrature_skew_deg"),
               "quadrature_skew_deg", vm_report_in_t::IMPAIRMENTS),
        report(sigmf(header(with(ranged(IMP, "m_iOffset", "I Offset", K::REAL, &vm::m_iOffset, &vm::set_i_offset),
                                 "i_offset", true),
                            "IOffset", 200, W::IMPAIRMENTS),
                     "i_offset_pct"),
               "i_offset_pct", vm_report_in_t::IMPAIRMENTS),
        report(sigmf(header(with(ranged(IMP, "m_qOffset", "Q Offset", K::REAL, &vm::m_qOffset, &vm::set_q_offset),
                                 "q_offset", true),
                            "QOffset", 210, W::IMPAIRMENTS),
                     "q_offset_pct"),
               "q_offset_pct", vm_report_in_t::IMPAIRMENTS),
        frequency_offset,
        sigmf(header(with(plain(IMP, "m_phaseNoiseEnable", "Phase Noise", K::BOOL, &vm::m_phaseNoiseEnable,
                                &vm::set_phase_noise_enable),
                          "phase_noise", true),
                     "PhaseNoiseEnable", 230, W::IMPAIRMENTS),
              "phase_noise"),
        report(sigmf(header(with(plain(IMP, "m_phaseNoiseProfile", "Phase Noise Profile", K::PROFILE,
                                       &vm::m_phaseNoiseProfile, &vm::set_phase_noise_profile),
                                 "phase_noise_profile", true),
                            "PhaseNoiseProfile", 240, W::IMPAIRMENTS),
                     "phase_noise_profile"),
               "phase_noise_profile", vm_report_in_t::IMPAIRMENTS, "m_phaseNoiseEnable"),
        sigmf(header(with(plain(CREST, "m_crestReductionEnable", "Crest", K::BOOL, &vm::m_crestReductionEnable,
                                &vm::set_crest_reduction_enable),
                          "crest_reduction", true),
                     "CrestReduction", 270, W::CREST),
              "crest_reduction"),
        report(sigmf(header(with(ranged(CREST, "m_crestTarget", "Crest Target", K::CREST_TARGET, &vm::m_crestTarget,
                                        &vm::set_crest_target),
                                 "crest_target", true),
                            "CrestTarget", 280, W::CREST),
                     "crest_target_db"),
               "target_db", vm_report_in_t::CREST),
        with(plain(TIME, "m_frameEnable", "Time Structure", K::BOOL, &vm::m_frameEnable, &vm::set_frame_enable),
             "time_structure", true),
        with(plain(TIME, "m_frameFields", "Frame Fields", K::STRUCTURE, &vm::m_frameFields, &vm::set_frame_fields),
             "frame", true),
        with(ranged(TIME, "m_frameCount", "Frames", K::UNSIGNED, &vm::m_frameCount, &vm::set_frame_count), "frames",
             true),
        with(plain(TIME, "m_frameSlots", "Slots", K::STRUCTURE, &vm::m_frameSlots, &vm::set_frame_slots), "slots",
             true),
        with(ranged(TIME, "m_burstRamp", "Ramp", K::REAL, &vm::m_burstRamp, &vm::set_burst_ramp), "ramp", true),
        with(plain(TIME, "m_burstRampUnit", "Ramp Unit", K::STRUCTURE, &vm::m_burstRampUnit, &vm::set_burst_ramp_unit),
             "ramp_unit", true),
        with(plain(TIME, "m_burstShape", "Ramp Shape", K::STRUCTURE, &vm::m_burstShape, &vm::set_burst_shape),
             "ramp_shape", true),
        with(ranged(TIME, "m_burstBt", "Ramp BT", K::REAL, &vm::m_burstBt, &vm::set_burst_bt), "ramp_bt", true),
        with(plain(TIME, "m_burstPlacement", "Ramp Placement", K::STRUCTURE, &vm::m_burstPlacement,
                   &vm::set_burst_placement),
             "ramp_placement", true),
        with(ranged(TIME, "m_burstGuard", "Guard", K::REAL, &vm::m_burstGuard, &vm::set_burst_guard), "guard", true),
        with(plain(TIME, "m_burstGuardUnit", "Guard Unit", K::STRUCTURE, &vm::m_burstGuardUnit,
                   &vm::set_burst_guard_unit),
             "guard_unit", true),
        with(plain(TIME, "m_burstOffLevel", "Off Level", K::STRUCTURE, &vm::m_burstOffLevel, &vm::set_burst_off_level),
             "off_level", true),
        with(ranged(TIME, "m_burstLevel", "Burst Level", K::REAL, &vm::m_burstLevel, &vm::set_burst_level),
             "burst_level", true),
        with(plain(TIME, "m_burstTails", "Filter Tails", K::STRUCTURE, &vm::m_burstTails, &vm::set_burst_tails),
             "tails", true),
        with(plain(TIME, "m_marker1", "Marker 1", K::STRUCTURE, &vm::m_marker1, &vm::set_marker1), "marker1", true),
        with(plain(TIME, "m_marker2", "Marker 2", K::STRUCTURE, &vm::m_marker2, &vm::set_marker2), "marker2", true),
        with(plain(TIME, "m_marker3", "Marker 3", K::STRUCTURE, &vm::m_marker3, &vm::set_marker3), "marker3", true),
        with(plain(TIME, "m_marker4", "Marker 4", K::STRUCTURE, &vm::m_marker4, &vm::set_marker4), "marker4", true),
        with(ranged("Carrier", "m_centerFrequency", "RF Centre Frequency", K::REAL, &vm::m_centerFrequency,
                    &vm::set_center_frequency),
             "center_frequency", true),
    };
}

// Gives a list such as "one of 0 (A), 1 (B)". The label is passed in as a function because the
// plib tables keep the readable name in different fields: name for sources and filters, label for
// modulators.
template <class Rows, class Label> QString codes_of(const Rows& rows, Label label)
{
    QStringList out;
    for (const auto& row : rows)
        out << QString("%1 (%2)").arg(row.code).arg(QString::fromUtf8(label(row)));
    return "one of " + out.join(", ");
}

// Lists the types of one family from the shared constellation table; entries without a name are
// passed over, as they would show as a code with empty brackets.
QString family_types(int32_t family)
{
    QStringList out;
    for (const auto& row : plib_type_table_t::constellations())
        if (row.family == family && row.name != nullptr)
            out << QString("%1 (%2)").arg(row.code).arg(QString::fromUtf8(row.name));
    return "one of " + out.join(", ");
}

}  // namespace

// QVariant::toString gives an empty string for a list of several items, so a list is joined with
// commas first: the items 1, 2 and 3 come back as "1,2,3". Any blanks that stood around the commas
// are not restored.
QString vm_setting_table_t::text_of(const QVariant& v)
{
    return v.type() == QVariant::StringList ? v.toStringList().join(',') : v.toString();
}

// The local static is built on the first call, and its initialisation is thread-safe by the
// language. The vector is constant afterwards, so pointers and references to rows stay valid until
// the program ends and callers must not free them.
const std::vector<vm_setting_t>& vm_setting_table_t::rows()
{
    static const std::vector<vm_setting_t> table = build_rows();
    return table;
}

// The match is exact and case-sensitive; an unknown key gives null, which callers have to test for
// unless the key is known to be in the table.
const vm_setting_t* vm_setting_table_t::find(const QString& key)
{
    for (const vm_setting_t& row : rows())
        if (key == row.key)
            return &row;
    return nullptr;
}

// Many rows have no alias, for instance the multitone frequencies, and they are skipped before the
// comparison.
const vm_setting_t* vm_setting_table_t::by_alias(const QString& alias)
{
    for (const vm_setting_t& row : rows())
        if (row.alias != nullptr && alias == row.alias)
            return &row;
    return nullptr;
}

// Looks at the field name alone and not at in_header: while a file is being read, the model may
// not yet be in the state in which it would write that field itself.
const vm_setting_t* vm_setting_table_t::by_header(const QString& field)
{
    for (const vm_setting_t& row : rows())
        if (row.header != nullptr && field == row.header)
            return &row;
    return nullptr;
}

// Useful for kinds that have a single row, such as APSK_QAM and MFSK. For a shared kind it returns
// whichever row comes first, so REAL would give the FSK deviation.
const vm_setting_t& vm_setting_table_t::of_kind(vm_value_kind_t kind)
{
    for (const vm_setting_t& row : rows())
        if (row.kind == kind)
            return row;
    return rows().front();  // every kind asked for has its row
}

bool vm_setting_table_t::in_header(const vm_setting_t& row, const vm_main_t& vm)
{
    // There is no default case, so a compiler can warn when a new condition is added without a
    // branch here.
    switch (row.header_when) {
    case vm_header_when_t::NEVER: return false;
    case vm_header_when_t::ALWAYS: return true;
    case vm_header_when_t::MFSK: return vm.m_modulationType == PLIB_MODULATOR_MFSK;
    // Only when set, so that every file of a clean design keeps its bytes.
    case vm_header_when_t::MULTITONE_PHASE:
        return vm.m_modulationType == PLIB_MODULATOR_MULTITONE && vm.m_multitonePhase != 0;
    case vm_header_when_t::IMPAIRMENTS: return vm.impairments_in_files();
    // Asks the same question as the report does before it adds its crest_reduction object, so
    // header and report agree on when the crest settings appear.
    case vm_header_when_t::CREST: return vm.crest_in_files();
    }
    return false;
}

// Supplies the end of the message in check, so the wording has to match what check accepts.
// PROFILE and STRUCTURE report a more exact reason there and do not use this text.
QString vm_setting_table_t::valid_values(vm_value_kind_t kind)
{
    using K = vm_value_kind_t;
    switch (kind) {
    case K::BITS: return "only the characters 0 and 1";
    case K::BOOL: return "true, false, 1 or 0";
    case K::UNSIGNED:
    case K::SEED: return "a whole number from 0";
    case K::REAL: return "a finite number";
    // The limits 0 and 20 are written out again in check and in readable; changing them means
    // changing all three.
    case K::CREST_TARGET: return "a crest factor from 0 to 20 dB";
    case K::NOISE_REF: return vm_vocabulary_t::valid_values(vm_vocabulary_t::noise_references());
    case K::PHASE_PLAN: return vm_vocabulary_t::valid_values(vm_vocabulary_t::phase_plans());
    case K::DATA_SOURCE:
        // The codes come from the same plib tables that check looks up, so a type added there
        // shows in the message without an edit here.
        return codes_of(plib_type_table_t::data_sources(), [](const plib_data_source_row_t& r) { return r.name; });
    case K::FAMILY:
        return codes_of(plib_type_table_t::modulators(), [](const plib_modulator_row_t& r) { return r.label; });
    case K::FILTER: return codes_of(plib_type_table_t::filters(), [](const plib_filter_row_t& r) { return r.name; });
    case K::APSK_QAM: return family_types(PLIB_MODULATOR_APSK_QAM);
    case K::MFSK: return family_types(PLIB_MODULATOR_MFSK);
    default: return "text";
    }
}

// Tests the form of a text before it is applied: the model is not touched, the row's range is not
// consulted, and error is written only on failure. Values are codes here, as in stored files,
// whereas readable expects the words of a header.
bool vm_setting_table_t::check(const vm_setting_t& row, const QString& text, QString& error)
{
    using K = vm_value_kind_t;
    const QString key = row.key;
    const QString t = text.trimmed();
    bool ok = true;
    switch (row.kind) {
    case K::TEXT:
    case K::MAP: break;
    // An empty pattern passes, as all_of is true for an empty range.
    case K::BITS: ok = std::all_of(t.begin(), t.end(), [](QChar c) { return c == '0' || c == '1'; }); break;
    case K::BOOL: ok = t == "true" || t == "false" || t == "1" || t == "0"; break;
    case K::UNSIGNED:
    case K::SEED: {
        // A leading plus is allowed, a minus or a fraction is not: "12.5" is refused here although
        // from_variant would cut it to 12. An UNSIGNED value has no upper bound at this point;
        // from_variant saturates it to the member's type.
        static const QRegularExpression digits("^\\+?\\d+$");
        ok = digits.match(t).hasMatch();
        // A larger number would otherwise saturate and quietly become a different seed:
        // 18446744073709551616, which is 2^64, is refused.
        if (ok && row.kind == K::SEED)
            t.toULongLong(&ok);  // 64 bits at most
        break;
    }
    case K::NOISE_REF:
    case K::PHASE_PLAN: {
        const int v = t.toInt(&ok);
        const auto& words = row.kind == K::NOISE_REF ? vm_vocabulary_t::noise_references()
                                                     : vm_vocabulary_t::phase_plans();
        // Comparing with the number printed back accepts just the plain spelling of a code, so
        // "01" and "+1" fail although toInt reads them as 1.
        ok = ok && QString::number(v) == t && vm_vocabulary_t::find(words, v) != nullptr;
        break;
    }
    case K::STRUCTURE: {
        // Many rows share the STRUCTURE kind with different rules, so the key is passed along for
        // the model to tell them apart; an empty reason means the text is accepted.
        const QString reason = vm_main_t::frame_text_error(key, t);
        if (!reason.isEmpty()) {
            error = QString("%1=%2 is not a valid value for %1: %3").arg(key, text, reason);
            return false;
        }
        break;
    }
    case K::PROFILE: {
        // The parsed points are thrown away; the verdict and the reason are what is wanted here.
        std::vector<lib_phase_noise_point_t> points;
        std::string reason;
        if (!lib_phase_noise_t::parse_profile(t.toStdString(), points, reason)) {
            error = QString("%1=%2 is not a valid value for %1: %3").arg(key, text, QString::fromStdString(reason));
            return false;
        }
        break;
    }
    case K::REAL: {
        const double v = t.toDouble(&ok);
        ok = ok && std::isfinite(v);
        break;
    }
    case K::CREST_TARGET: {
        const double v = t.toDouble(&ok);
        ok = ok && v >= 0.0 && v <= 20.0;  // NaN fails both
        break;
    }
    // The remaining kinds hold integer codes that must exist in their plib table. For the two type
    // kinds existence is not enough: a valid MFSK type is refused for the APSK/QAM row, since the
    // code must belong to that family.
    default: {
        const int v = t.toInt(&ok);
        if (ok && row.kind == K::DATA_SOURCE)
            ok = plib_type_table_t::data_source(v) != nullptr;
        if (ok && row.kind == K::FAMILY)
            ok = plib_type_table_t::modulator(v) != nullptr;
        if (ok && row.kind == K::APSK_QAM)
            ok = plib_type_table_t::is_family_type(PLIB_MODULATOR_APSK_QAM, v);
        if (ok && row.kind == K::MFSK)
            ok = plib_type_table_t::is_family_type(PLIB_MODULATOR_MFSK, v);
        if (ok && row.kind == K::FILTER)
            ok = plib_type_table_t::filter(v) != nullptr;
    }
    }
    // The three texts go into one arg call, so a percent marker typed by the user is not expanded
    // in turn. An example of the result: "m_filterAlpha=abc is not a valid value for
    // m_filterAlpha: a finite number".
    if (!ok)
        error = QString("%1=%2 is not a valid value for %1: %3").arg(key, text, valid_values(row.kind));
    return ok;
}

namespace {

// Any kind but NOISE_REF yields the phase plans, so it must be called for these two kinds only, as
// the switches below do.
const std::vector<vm_word_t>& words_of(vm_value_kind_t kind)
{
    return kind == vm_value_kind_t::NOISE_REF ? vm_vocabulary_t::noise_references() : vm_vocabulary_t::phase_plans();
}

// The test for emptiness is needed because all_of accepts an empty text. Signs and blanks are
// refused, which is stricter than check.
bool is_digits(const QString& v)
{
    return !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); });
}

bool is_finite_number(const QString& v)
{
    bool ok = false;
    return std::isfinite(v.toDouble(&ok)) && ok;
}

// The value that files should state: what the waveform really has where a row can tell, otherwise
// the setting itself.
QVariant as_set(const vm_setting_t& row, const vm_main_t& vm)
{
    return row.effective ? row.effective(vm) : row.value(vm);
}

}  // namespace

QString vm_setting_table_t::header_value(const vm_setting_t& row, const vm_main_t& vm)
{
    using K = vm_value_kind_t;
    if (row.header_text)
        return row.header_text(vm);
    const QVariant v = as_set(row, vm);
    switch (row.kind) {
    // These two words are the ones readable accepts and apply_header compares with, so they must
    // change together.
    case K::BOOL: return v.toBool() ? "On" : "Off";
    case K::REAL:
    // A value is rounded to the row's digits, so one read back can differ slightly from the one
    // set: 1234567 with 6 digits is written as 1.23457e+06.
    case K::CREST_TARGET: return QString::number(v.toDouble(), 'g', row.header_digits);
    case K::DATA_SOURCE: return QString::fromStdString(plib_func_t::get_data_source_name(v.toInt()));
    case K::FILTER: return QString::fromStdString(plib_func_t::get_filter_name(v.toInt()));
    case K::NOISE_REF:
    case K::PHASE_PLAN: {
        const vm_word_t* w = vm_vocabulary_t::find(words_of(row.kind), v.toInt());
        // A code missing from the vocabulary gives an empty field rather than a crash.
        return w != nullptr ? QString(w->header) : QString();
    }
    default: return v.toString();
    }
}

// Tells whether apply_header can make sense of a header's text, without changing any model. The
// text is taken as it stands, so surrounding blanks have to be removed by the caller.
bool vm_setting_table_t::readable(const vm_setting_t& row, const QString& v)
{
    using K = vm_value_kind_t;
    int32_t code = 0;
    switch (row.kind) {
    case K::DATA_SOURCE: return plib_func_t::find_data_source_value(v.toStdString(), code);
    case K::FAMILY:
        // The name must be known and its type must also belong to a family; a negative family
        // means there is none, and apply_header would have nothing valid to set.
        return plib_func_t::find_constellation_value(v.toStdString(), code) &&
            plib_func_t::get_modulator_type(code) >= 0;
    case K::FILTER: return plib_func_t::find_filter_value(v.toStdString(), code);
    case K::UNSIGNED: return is_digits(v);
    case K::SEED: {
        bool ok = false;
        v.toULongLong(&ok);  // 64 bits at most
        // The digits test refuses the signs that toULongLong would take, and ok refuses numbers
        // beyond 64 bits.
        return is_digits(v) && ok;
    }
    case K::REAL: return is_finite_number(v);
    case K::CREST_TARGET: return is_finite_number(v) && v.toDouble() >= 0.0 && v.toDouble() <= 20.0;
    case K::BOOL: return v == "On" || v == "Off";
    case K::NOISE_REF:
    case K::PHASE_PLAN: return vm_vocabulary_t::code_of_header(words_of(row.kind), v) >= 0;
    case K::PROFILE: {
        std::vector<lib_phase_noise_point_t> points;
        std::string reason;
        return lib_phase_noise_t::parse_profile(v.toStdString(), points, reason);
    }
    // Kinds without a rule here accept any text, which apply_header then hands to the setter's
    // conversion.
    default: return true;
    }
}

// Returns false for an unknown field or a row that cannot be set. True means that a setter was
// called, not that the text was understood: the lookups below are not tested, so readable must
// have accepted the text first.
bool vm_setting_table_t::apply_header(vm_main_t& vm, const QString& field, const QString& v)
{
    using K = vm_value_kind_t;
    const vm_setting_t* row = by_header(field);
    if (row == nullptr || !row->apply)
        return false;
    int32_t code = 0;
    switch (row->kind) {
    // Anything other than "On" switches the setting off, which is why a misspelt word has to be
    // caught beforehand.
    case K::BOOL: row->apply(vm, v == "On"); break;
    case K::DATA_SOURCE:
        plib_func_t::find_data_source_value(v.toStdString(), code);
        row->apply(vm, code);
        break;
    case K::FILTER:
        plib_func_t::find_filter_value(v.toStdString(), code);
        row->apply(vm, code);
        break;
    case K::NOISE_REF:
    case K::PHASE_PLAN: row->apply(vm, vm_vocabulary_t::code_of_header(words_of(row->kind), v)); break;
    case K::FAMILY: {
        // A type names its family: the family first, then the type within it.
        plib_func_t::find_constellation_value(v.toStdString(), code);
        const int32_t family = plib_func_t::get_modulator_type(code);
        row->apply(vm, family);
        // For other families the family alone is applied, as no further type row is set from the
        // name.
        if (family == PLIB_MODULATOR_APSK_QAM)
            of_kind(K::APSK_QAM).apply(vm, code);
        else if (family == PLIB_MODULATOR_MFSK)
            of_kind(K::MFSK).apply(vm, code);
        break;
    }
    case K::REAL:
    case K::CREST_TARGET: row->apply(vm, v.toDouble()); break;
    // Whole numbers and seeds stay text up to from_variant, which parses them as integers, so a
    // 64-bit seed keeps all its digits.
    default: row->apply(vm, v); break;
    }
    return true;
}

// A row that has a meta name but no place in the header, such as gray, is always written; one that
// has both follows the header's condition, so fsk_deviation appears for MFSK alone.
bool vm_setting_table_t::in_sigmf(const vm_setting_t& row, const vm_main_t& vm)
{
    return row.sigmf != nullptr && (row.header_when == vm_header_when_t::NEVER || in_header(row, vm));
}

// Gives typed values where header_value gives text: a switch is a real bool and a number is not
// rounded to header_digits.
QVariant vm_setting_table_t::sigmf_value(const vm_setting_t& row, const vm_main_t& vm)
{
    using K = vm_value_kind_t;
    const QVariant v = as_set(row, vm);
    switch (row.kind) {
    case K::BOOL: return v.toBool();
    case K::UNSIGNED:
    case K::REAL:
    case K::CREST_TARGET: return v.toDouble();
    case K::NOISE_REF:
    case K::PHASE_PLAN: {
        const vm_word_t* w = vm_vocabulary_t::find(words_of(row.kind), v.toInt());
        // The vocabulary keeps a separate word for the meta and the report, which need not equal
        // the one in the header.
        return w != nullptr ? QString(w->report) : QString();
    }
    case K::SEED: return v.toString();  // 64 bits: as text
    // Data source, filter and modulation therefore appear under the same names as in the header.
    default: return header_value(row, vm);
    }
}

// Collects the rows that belong to one section of the report. QVariantMap sorts by name, so the
// order of the table does not carry over, and a name used twice in a section would keep just the
// later value.
QVariantMap vm_setting_table_t::report_values(vm_report_in_t in, const vm_main_t& vm)
{
    QVariantMap out;
    for (const vm_setting_t& row : rows()) {
        if (row.report == nullptr || row.report_in != in)
            continue;
        // Leaves out settings whose switch is off: with m_noiseEnable false, noise_reference and
        // noise_level_db are missing from the report rather than shown with values that had no
        // effect.
        if (row.report_if != nullptr && !find(row.report_if)->value(vm).toBool())
            continue;
        out.insert(row.report, sigmf_value(row, vm));  // the report writes values as the meta does
    }
    return out;
}
