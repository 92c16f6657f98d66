/*
 * Runs one design without a window: text settings go into a view model, compute() fills its
 * samples, and the remaining methods turn that result into files, reports or a download. set_named
 * translates readable names and passes them to set, which checks, applies and compares. The output
 * methods read the last result in m_vm and do not compute, so compute() has to come first. Files
 * are first staged in an output set and committed at the end, which lets several files of one
 * output appear together.
 */
#include "vm_design.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <vector>

#include "dp_main.h"
#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "plib.h"
#include "plib_func.h"
#include "plib_type_table.h"
#include "vm_export.h"
#include "vm_file_util.h"
#include "vm_frame_annotations.h"
#include "vm_output_format.h"
#include "vm_output_set.h"
#include "vm_waveform_file.h"
#include "vm_report.h"
#include "vm_setting_table.h"
#include "vm_state_file.h"

namespace {

// The one alias without a key of its own: a type names its family and the type within it.
const char* const MODULATION_ALIAS = "modulation";

QString invalid(const QString& name, const QString& text)
{
    return QString("%1=%2 is not a valid value for %1").arg(name, text);
}

// A table entry's code by its name (any case), or the text itself when it is a number.
template <class Rows, class Name>
QString code_by_name(const Rows& rows, const QString& text, Name name_of)
{
    // Entries without a name are passed over. Text that matches no name goes back unchanged, so a
    // number and a misspelt name both reach the key's own check, which tells them apart.
    for (const auto& row : rows)
        if (name_of(row) != nullptr && text.compare(QString::fromUtf8(name_of(row)), Qt::CaseInsensitive) == 0)
            return QString::number(row.code);
    return text;
}

template <class Rows>
QString names_of(const Rows& rows)
{
    QStringList names;
    for (const auto& row : rows)
        if (row.name != nullptr)
            names << QString::fromUtf8(row.name);
    return names.join(", ");
}

}  // namespace

// The host and the engine are attached before preset() runs. They are declared ahead of m_vm in
// the class, so m_vm is destroyed first, while both pointers it was given still point to live
// objects.
vm_design_t::vm_design_t() : m_engine(std::make_unique<dp_main_t>())
{
    m_vm.set_host(&m_host);
    m_vm.set_engine(m_engine.get());
    m_vm.preset();
}

std::unique_ptr<vm_design_t> vm_design_t::with_settings_of(const vm_design_t& other)
{
    auto design = std::make_unique<vm_design_t>();
    vm_state_file_t::copy(other.m_vm, design->m_vm);
    return design;
}

// Defined here because the unique_ptr needs the complete dp_main_t to delete it, and the header
// only declares that class.
vm_design_t::~vm_design_t() = default;

// Works in the order check, apply, compare. A name that is itself a state-file key is used as it
// stands, even if an alias is spelt the same.
bool vm_design_t::set(const QString& name, const QString& text, QString& error, bool* unknown_key, QString* taken,
                      bool strict)
{
    // A readable alias ("ramp", "marker1") names its state-file key.
    const QString key = vm_state_file_t::is_key(name) || alias_key(name).isEmpty() ? name : alias_key(name);
    if (unknown_key)
        *unknown_key = !vm_state_file_t::is_key(key);
    if (!vm_state_file_t::is_key(key)) {
        error = "unknown key '" + key + "'";
        return false;
    }
    // Text that fails this check never reaches the model, so nothing has to be undone here.
    if (!vm_state_file_t::check_value(key, text, error))
        return false;
    // All the values are kept, not just this key's, because applying one setting can move others.
    // Without strict nothing is restored, so the snapshot is skipped.
    const std::vector<QVariant> before = strict ? vm_state_file_t::values(m_vm) : std::vector<QVariant>();
    vm_state_file_t::apply_key(m_vm, key, text);
    const QString note = vm_state_file_t::taken_note(m_vm, key, text);
    if (note.isEmpty())
        return true;
    // A note means that the model holds something other than the text asked for. The error reuses
    // the note from "taken as" onward: "m_filterAlpha=1.5 taken as 1 (range 0.1 to 1)" ends the
    // message with "it would be taken as 1 (range 0.1 to 1)".
    if (strict) {
        vm_state_file_t::restore(m_vm, before);
        error = QString("%1=%2 is not a valid value for %1: it would be %3").arg(key, text, note.mid(note.indexOf(" taken as ") + 1));
        return false;
    }
    // Written only when there is a note; otherwise the caller's string keeps what it held.
    if (taken)
        *taken = note;
    return true;
}

QStringList vm_design_t::aliases()
{
    QStringList names{MODULATION_ALIAS};
    for (const vm_setting_t& row : vm_setting_table_t::rows())
        if (row.alias != nullptr)
            names << row.alias;
    return names;
}

QString vm_design_t::alias_key(const QString& alias)
{
    const vm_setting_t* row = vm_setting_table_t::by_alias(alias);
    return row != nullptr ? QString(row->key) : QString();
}

// Handles three kinds of name: a plain key goes straight to set, the modulation alias becomes one
// or two keys, and a table alias becomes its key with filter and data source names turned into
// codes.
bool vm_design_t::set_named(const QString& name, const QString& text, QString& error, bool* unknown_key,
                            QString* taken, bool strict)
{
    const vm_setting_t* alias = vm_setting_table_t::by_alias(name);
    if (alias == nullptr && name != MODULATION_ALIAS)
        return set(name, text, error, unknown_key, taken, strict);
    // From here the name is known, so whatever fails later is a wrong value and not an unknown
    // key.
    if (unknown_key)
        *unknown_key = false;
    if (alias == nullptr) {  // the modulation: a type of a family, or a family without types
        using K = vm_value_kind_t;
        const QString family_key = vm_setting_table_t::of_kind(K::FAMILY).key;
        // Collects the names while searching, so the list is complete exactly when nothing matched
        // and the error needs it.
        QStringList names;
        for (const auto& row : plib_type_table_t::constellations()) {
            // A type without a name or with a negative selector order can neither be chosen here
            // nor appear in the error's list.
            if (row.name == nullptr || row.selector_order < 0)
                continue;
            names << QString::fromUtf8(row.name);
            if (text.compare(QString::fromUtf8(row.name), Qt::CaseInsensitive) == 0) {
                // MFSK types are kept under a key of their own; the types of the other families in
                // this table share one key.
                const QString type_key = vm_setting_table_t::of_kind(row.family == PLIB_MODULATOR_MFSK ? K::MFSK : K::APSK_QAM).key;
                // The family is set before the type, and the type is not tried if the family is
                // refused.
                return set(family_key, QString::number(row.family), error) &&
                       set(type_key, QString::number(row.code), error);
            }
        }
        // These two families are chosen by the family key alone, so no type key is set.
        for (int family : {PLIB_MODULATOR_MULTITONE, PLIB_MODULATOR_CUSTOM})
            if (text.compare(family == PLIB_MODULATOR_MULTITONE ? "Multitone" : "Custom", Qt::CaseInsensitive) == 0)
                return set(family_key, QString::number(family), error);
        error = invalid(name, text) + ": one of " + (names << "Multitone" << "Custom").join(", ");
        return false;
    }
    const QString key = alias->key;
    QString value = text;
    QString names;
    // The list of names is filled for filters and data sources only. For other kinds it stays
    // empty, which later makes the error show the key's own reason.
    if (alias->kind == vm_value_kind_t::FILTER) {
        value = code_by_name(plib_type_table_t::filters(), text, [](const auto& r) { return r.name; });
        names = names_of(plib_type_table_t::filters());
    }
    if (alias->kind == vm_value_kind_t::DATA_SOURCE) {
        value = code_by_name(plib_type_table_t::data_sources(), text, [](const auto& r) { return r.name; });
        names = names_of(plib_type_table_t::data_sources());
    }
    if (!set(key, value, error, nullptr, taken, strict)) {
        // The key's reason, told by the alias's name.
        const QString reason = error.mid(error.indexOf(": ") + 2);
        // A strict alpha=1.5 reads "alpha=1.5 is not a valid value for alpha: it would be taken as
        // 1 (range 0.1 to 1)". For a filter or data source the list of accepted names stands in
        // place of the reason.
        error = invalid(name, text) + ": " + (names.isEmpty() ? reason : "one of " + names);
        return false;
    }
    // Puts the alias and the user's own text back in front, so the note reads "alpha=1.5 taken as
    // 1 (range 0.1 to 1)" without the state-file key. The string must come in empty, since set
    // leaves it alone when there is no note.
    if (taken && !taken->isEmpty())
        *taken = name + "=" + text + taken->mid(taken->indexOf(" taken as "));
    return true;
}

QStringList vm_design_t::keys()
{
    return vm_state_file_t::key_names();
}

QVariant vm_design_t::value(const QString& key) const
{
    return vm_state_file_t::value_of(m_vm, key);
}

bool vm_design_t::recall(const QString& path, QString& error, QString* warning)
{
    // Asked before the recall, so that a path that is no file gets its own reason.
    const QString not_file = vm_file_util_t::not_a_file(path);
    if (!not_file.isEmpty()) {
        error = "cannot read state file " + path + ": " + not_file;
        return false;
    }
    QString message;
    if (!m_vm.recall_app_state_from(path, &message)) {
        error = "cannot recall " + path + ": " + message.replace('\n', ' ');
        return false;
    }
    // On success the same message carries the recall's remarks. It is assigned even when empty,
    // and line breaks become spaces to keep it on one line.
    if (warning)
        *warning = message.replace('\n', ' ');
    return true;
}

bool vm_design_t::load_state_text(const QByteArray& text, QString& error)
{
    // Recalling works from a path, so the text takes a detour through a file. The directory is
    // declared before the file and so outlives it, and it is removed with its content on return.
    const QTemporaryDir dir;
    const QString path = dir.filePath("state.ini");
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        error = "cannot keep the settings in a temporary file: " + file.errorString();
        return false;
    }
    // Closing flushes the buffered text. Without it recall, which opens the file anew by its path,
    // could read an incomplete one.
    file.close();
    return recall(path, error);
}

bool vm_design_t::is_settable(const QString& key)
{
    const vm_setting_t* row = vm_setting_table_t::find(key);
    return row != nullptr && row->apply;  // a derived key is only read
}

bool vm_design_t::save(const QString& path, QString& error) const
{
    if (!vm_state_file_t::save(m_vm, path, &error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return true;
}

bool vm_design_t::compute(QString& error)
{
    // This assignment also clears an error left from an earlier call. A design with a frame error
    // is not computed at all.
    error = m_vm.frame_error();
    if (!error.isEmpty())
        return false;
    m_vm.compute_now();
    if (m_vm.m_iqData.empty()) {
        error = "the engine produced no samples (see the report lines above)";
        return false;
    }
    return true;
}

QString vm_design_t::suffix_of(const QString& path)
{
    // The plain suffix of "a.sigmf-data" would be "sigmf-data", so recordings get the short name;
    // "b.CSV" gives "csv".
    return vm_output_formats_t::is(path, vm_output_kind_t::SIGMF) ? "sigmf" : QFileInfo(path).suffix().toLower();
}

// The path must already end in the data ending, in any case, because the cut is made by length:
// "rec.SIGMF-DATA" loses 11 characters and becomes "rec.sigmf-meta".
QString vm_design_t::sigmf_meta_path(const QString& data_path)
{
    // Always the lower-case ".sigmf-meta" beside the data file.
    return data_path.left(data_path.size() - QString(".sigmf-data").size()) + ".sigmf-meta";
}

// Works on the raw bytes, so a file name that is not valid UTF-8 keeps its bytes in the meta
// file's name.
QByteArray vm_design_t::sigmf_meta_path(const QByteArray& data_path)
{
    return data_path.left(data_path.size() - QByteArray(".sigmf-data").size()) + ".sigmf-meta";
}

bool vm_design_t::is_output_path(const QString& path)
{
    return vm_output_formats_t::of_path(path) != nullptr && !vm_output_formats_t::is(path, vm_output_kind_t::RAW_TXT);
}

QString vm_design_t::written_endings()
{
    using K = vm_output_kind_t;
    return vm_output_formats_t::endings({K::WAVEFORM, K::SIGMF, K::SPECTRUM_CSV, K::REPORT_JSON});
}

QString vm_design_t::silent_text()
{
    return "the waveform is silent or not finite (all samples zero, NaN or infinite)";
}

bool vm_design_t::check_signal(QString& error) const
{
    if (m_vm.has_signal())
        return true;
    error = silent_text();
    return false;
}

bool vm_design_t::write(const QString& path, QString& error) const
{
    return write_native(QFile::encodeName(path), error);
}

bool vm_design_t::write_native(const QByteArray& path, QString& error) const
{
    vm_output_set_t outputs;
    // The order matters: a silent waveform is refused before any bytes are built, and commit runs
    // only when every file has been staged.
    return check_signal(error) && stage(outputs, path, error) && outputs.commit(error);
}

bool vm_design_t::stage(vm_output_set_t& outputs, const QByteArray& path, QString& error) const
{
    // The display text serves to find the format and to word the error; the file itself is staged
    // under the original bytes.
    const QString text = vm_output_set_t::display(path);
    const QString name = vm_waveform_file_t::header_file_name(path.mid(path.lastIndexOf('/') + 1));
    const vm_output_format_t* format = vm_output_formats_t::of_path(text);
    // An unknown ending is treated like the read-only text format, so both arrive at the error
    // below the switch.
    switch (format != nullptr ? format->kind : vm_output_kind_t::RAW_TXT) {
    case vm_output_kind_t::SIGMF:
        // Both files join the same set, so that one commit covers the recording.
        return outputs.stage(path, sigmf_data_bytes(), error) &&
               outputs.stage(sigmf_meta_path(path), sigmf_meta_bytes(name), error);
    case vm_output_kind_t::SPECTRUM_CSV: return outputs.stage(path, spectrum_bytes(), error);
    case vm_output_kind_t::REPORT_JSON: return outputs.stage(path, report_bytes(), error);
    case vm_output_kind_t::WAVEFORM: return outputs.stage(path, waveform_bytes(name), error);
    case vm_output_kind_t::RAW_TXT: break;  // read, never written
    }
    error = "cannot write " + text + ": the name must end in " + written_endings();
    return false;
}

bool vm_design_t::stage_with_profile(vm_output_set_t& outputs, const QByteArray& path,
                                     const vm_export_profile_t& profile, QString& error, QString* summary,
                                     const std::vector<uint8_t>& markers) const
{
    return stage_profile(m_vm, outputs, path, profile, error, summary, markers);
}

// Static, so that it serves a model that belongs to no vm_design_t. The signal is not checked
// here; write_with_profile does that before it calls.
bool vm_design_t::stage_profile(const vm_main_t& vm, vm_output_set_t& outputs, const QByteArray& path,
                                const vm_export_profile_t& profile, QString& error, QString* summary,
                                const std::vector<uint8_t>& markers)
{
    const QString name = vm_waveform_file_t::header_file_name(path.mid(path.lastIndexOf('/') + 1));
    const vm_export_result_t r = vm_export_t::build(vm, profile, name, markers);
    if (!r.ok) {
        error = r.error;
        return false;
    }
    // Filled as soon as the build succeeds, so it can be set even though staging fails afterwards.
    if (summary)
        *summary = r.summary(profile);
    if (profile.container == "sigmf") {
        // A recording is two files: the meta beside the data, with the profile's datatype.
        if (!vm_output_formats_t::is(QFile::decodeName(path), vm_output_kind_t::SIGMF)) {
            // sigmf_meta_path cuts a fixed number of characters, so another ending would give the
            // meta file a mangled name.
            error = "a SigMF recording's data file must end in .sigmf-data";
            return false;
        }
        const QString datatype = profile.coding.word == lib_export_profile_t::word_t::FLOAT32 ? "cf32_le" : "ci16_le";
        // Passing the result lets the meta record the exported levels, the marker annotations and
        // the repetitions of the coded data.
        return outputs.stage(path, r.bytes, error) &&
            outputs.stage(sigmf_meta_path(path), QJsonDocument(sigmf_meta(vm, name, datatype, &r)).toJson(), error);
    }
    if (!r.marker_bytes.isEmpty()) {
        const QByteArray markers_at = vm_export_t::marker_path(path, profile);
        // With the path "a.mrk" and the marker extension "mrk" both names are "a.mrk", and one
        // name cannot hold two files.
        if (markers_at == path) {
            error = "the marker file would take the waveform's own name: give the waveform another ending";
            return false;
        }
        if (!outputs.stage(markers_at, r.marker_bytes, error))
            return false;
    }
    return outputs.stage(path, r.bytes, error);
}

bool vm_design_t::write_with_profile(const QByteArray& path, const QString& profile, QString& error, QString* summary,
                                     const std::vector<uint8_t>& markers) const
{
    vm_export_profile_t p;
    vm_output_set_t outputs;
    // The profile is looked up first, so a wrong profile name is reported even when the waveform
    // is silent.
    return vm_export_profiles_t::find(profile, p, error) && check_signal(error) &&
        stage_with_profile(outputs, path, p, error, summary, markers) && outputs.commit(error);
}

QByteArray vm_design_t::waveform_bytes(const QString& file_name) const
{
    return m_vm.build_waveform_file(file_name);
}

QJsonObject vm_design_t::sigmf_meta(const vm_main_t& vm, const QString& file_name, const QString& datatype,
                                    const vm_export_result_t* exported)
{
    // Keys starting with "core:" belong to SigMF itself, the others to the tarvex extension. That
    // extension is declared optional, so a reader that does not know it may still open the
    // recording.
    QJsonObject global{
        {"core:datatype", datatype},
        {"core:sample_rate", vm.get_sample_rate()},
        {"core:version", "1.0.0"},
        {"core:description", "Tarvex " + vm.get_modulation_name() + " waveform"},
        {"core:recorder", "tarvex-cli"},
        {"core:extensions", QJsonArray{QJsonObject{{"name", "tarvex"}, {"version", "1.0.0"}, {"optional", true}}}},
        {"tarvex:header", vm.build_waveform_header(file_name)},
    };
    // Each setting the design uses, as the header records it.
    for (const vm_setting_t& row : vm_setting_table_t::rows())
        if (vm_setting_table_t::in_sigmf(row, vm))
            global.insert(QString("tarvex:") + row.sigmf, QJsonValue::fromVariant(vm_setting_table_t::sigmf_value(row, vm)));
    // A seed of 0 is left out. Others are written as text and not as a JSON number.
    if (vm.m_seedUsed != 0)
        global.insert("tarvex:random_seed_used", QString::number(vm.m_seedUsed));
    // Written only when the measured figures are valid. If no crest reduction was applied, the
    // unclipped crest is what the waveform has.
    if (vm.crest_in_files()) {
        const lib_crest_result_t& c = vm.m_signalFigures.impairments.crest;
        if (vm.m_signalFigures.valid)
            global.insert("tarvex:crest_achieved_db", c.applied ? c.crest_db : c.unclipped_crest_db);
    }
    // What an export's coding gives, against full scale.
    if (exported != nullptr) {
        // Rounded to two decimals: -12.3456 becomes -1234.56, then -1235, then -12.35.
        global.insert("tarvex:rms_dbfs", std::round(exported->rms_dbfs * 100.0) / 100.0);
        global.insert("tarvex:peak_dbfs", std::round(exported->peak_dbfs * 100.0) / 100.0);
    }
    // A structured design: its slots, bursts, fields and marker intervals.
    QJsonArray annotations = exported != nullptr ? exported->annotations : QJsonArray{};
    if (const lib_frame_layout_t* layout = vm.m_signalFigures.frame.get()) {
        // An export may repeat the period, and the frame's annotations have to cover each
        // repetition.
        const uint32_t reps = exported != nullptr ? exported->plan.repetitions : 1;
        // For an export the marker list is passed empty: its marker intervals, if the profile
        // keeps them as annotations, are already in the array and would otherwise appear twice.
        for (const QJsonValue& a :
             vm_frame_annotations_t::of_design(vm, reps, exported ? std::vector<uint8_t>{} : layout->markers))
            annotations.append(a);
        // Marker and frame annotations come from two sources, while SigMF wants them ordered by
        // start sample.
        vm_frame_annotations_t::sort(annotations);
        // toArray() returns a copy, so the extended list has to be inserted again to take effect.
        QJsonArray extensions = global["core:extensions"].toArray();
        extensions.append(QJsonObject{{"name", "signal"}, {"version", "1.0.0"}, {"optional", true}});
        global.insert("core:extensions", extensions);
        global.insert("tarvex:rms_on_dbfs", std::round(layout->rms_on_dbfs * 100.0) / 100.0);
    }
    QJsonObject capture{{"core:sample_start", 0}};
    // A centre frequency that is not positive is left out and not recorded as 0.
    if (vm.m_centerFrequency.value > 0)
        capture.insert("core:frequency", vm.m_centerFrequency.value);
    return QJsonObject{
        {"global", global},
        {"captures", QJsonArray{capture}},
        {"annotations", annotations},
    };
}

QByteArray vm_design_t::sigmf_data_bytes() const
{
    QByteArray data(static_cast<int>(m_vm.m_iqData.size() * 8), '\0');
    char* p = data.data();
    for (const auto& z : m_vm.m_iqData) {
        for (double part : {z.real(), z.imag()}) {
            const float f = static_cast<float>(part);
            uint32_t bits = 0;
            // Copies the float's bit pattern; a cast would convert the value. Shifting the bits
            // out then gives the same byte order on any host: 1.0 is 0x3F800000 and is stored as
            // 00 00 80 3F.
            std::memcpy(&bits, &f, 4);
            for (int b = 0; b < 4; ++b)
                *p++ = static_cast<char>((bits >> (8 * b)) & 0xFF);  // little-endian
        }
    }
    return data;
}

QByteArray vm_design_t::sigmf_meta_bytes(const QString& file_name, const QString& datatype) const
{
    return QJsonDocument(sigmf_meta(m_vm, file_name, datatype)).toJson();
}

QByteArray vm_design_t::spectrum_bytes() const
{
    return m_vm.build_spectrum_csv();
}

QByteArray vm_design_t::report_bytes() const
{
    return QJsonDocument(vm_report_t::build(m_vm)).toJson();
}

QJsonObject vm_design_t::report() const
{
    return vm_report_t::build(m_vm);
}

QString vm_design_t::header(const QString& file_name) const
{
    return m_vm.build_waveform_header(file_name);
}

QString vm_design_t::summary(double seconds) const
{
    const double rms = plib_t::get_cplx_arr_rms(m_vm.m_iqData);
    const double peak = lib_common_t::get_cplx_arr_max_mag(m_vm.m_iqData);
    // Peak 1 with RMS 0.5 gives 6.021 dB. An RMS of 0 reports 0 and avoids the division.
    const double crest = rms > 0 ? 20.0 * std::log10(peak / rms) : 0.0;
    return QString("samples %1 sample_rate %2 rms %3 peak %4 crest_db %5 time_s %6")
               .arg(m_vm.m_iqData.size())
               .arg(m_vm.get_sample_rate(), 0, 'f', 3)
               .arg(rms, 0, 'f', 6)
               .arg(peak, 0, 'f', 6)
               .arg(crest, 0, 'f', 3)
               .arg(seconds, 0, 'f', 3) +
           vm_report_t::summary_fields(m_vm);
}

vm_download_result_t vm_design_t::download(const QString& resource, uint32_t base_timeout_ms,
                                           const vm_export_profile_t* profile) const
{
    if (profile == nullptr)
        return vm_instruments_t::download(m_vm.build_waveform_file(com_command_set_t::DEFAULT_NAME), resource,
                                          base_timeout_ms);
    QByteArray payload;
    QMap<QString, QString> values;
    // Used only when the payload cannot be built. Nothing is sent then, and the result still names
    // the instrument along with the reason.
    vm_download_result_t refused;
    if (!vm_export_t::download_payload(m_vm, *profile, payload, values, refused.reason)) {
        refused.resource = vm_instruments_t::resource_of(resource);
        return refused;
    }
    return vm_instruments_t::download(payload, resource, base_timeout_ms, nullptr, &profile->commands, values);
}
