#include "cli_app.h"
#include "cli_instruments.h"
#include "cli_report.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>
#include <cmath>
#include <cstring>
#include <iostream>

#include "dp_main.h"
#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "lib_report.h"
#include "plib.h"
#include "plib_func.h"
#include "vm_console_host.h"
#include "vm_file_util.h"
#include "vm_main.h"
#include "vm_state_file.h"

namespace {

void progress(const QString& text)
{
    std::cerr << "tarvex-cli: " << text.toStdString() << std::endl;
}

QString suffix_of(const QString& path)
{
    return path.endsWith(".sigmf-data", Qt::CaseInsensitive) ? "sigmf" : QFileInfo(path).suffix().toLower();
}

// The metadata file beside a SigMF data file: always the lower-case ".sigmf-meta".
QString sigmf_meta_path(const QString& data_path)
{
    return data_path.left(data_path.size() - QString(".sigmf-data").size()) + ".sigmf-meta";
}

// One file by one name, whatever the spelling: links and "./" forms resolve alike.
QString canonical(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? info.absolutePath() : dir) + '/' + info.fileName();
}

}  // namespace

QString cli_app_t::usage()
{
    return "usage: tarvex-cli [--state FILE.ini] [--set KEY=VALUE ...] --output FILE [--spectrum FILE.csv]\n"
           "\n"
           "Computes a waveform with the same engine and rules as the Tarvex window.\n"
           "The preset is applied first, then the state file (as File > Recall applies it),\n"
           "then each --set in order; KEY is a state-file key such as m_symbolLength,\n"
           "m_selectedApskQamModulation, m_oversampling or m_filterAlpha.\n"
           "\n"
           "  --state FILE.ini    settings saved by File > Save As...\n"
           "  --set KEY=VALUE     one setting, applied through the same rules as the window\n"
           "  --output FILE       .ARB, .wav or .bin: waveform file (header + 16-bit I/Q);\n"
           "                      .sigmf-data: SigMF recording (cf32_le + .sigmf-meta)\n"
           "  --spectrum FILE     CSV of frequency (Hz) and level (dB) per spectrum point\n"
           "  --report FILE.json  quality figures: RMS, peak, crest factor, CCDF levels and table,\n"
           "                      occupied bandwidth, design EVM\n"
           "  --download RES      write the waveform to an instrument (a VISA resource such as\n"
           "                      TCPIP0::192.168.1.5::inst0::INSTR, an IP address, or\n"
           "                      address:port for a raw socket); repeatable. OK only when the\n"
           "                      instrument answers *OPC? and SYST:ERR? reports no error\n"
           "  --timeout MS        base I/O timeout of a download (default 10000, or the setting\n"
           "                      instruments/timeout_ms), plus 1 s per MiB of waveform\n"
           "  --list              print the instruments that can be found\n"
           "  --discover          search the network first (VXI-11 broadcast), then list\n"
           "  --help              this text\n"
           "\n"
           "Exit codes: 0 done, 1 failed (reason on standard error; also any failed download),\n"
           "2 bad usage.\n"
           "Standard output gets one summary line; progress and errors go to standard error.\n";
}

int cli_app_t::_parse(const QStringList& args, options_t& options, QString& error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--help" || a == "-h")
            return -1;
        const bool has_value = i + 1 < args.size();
        if (a == "--state" && has_value) {
            options.state = args[++i];
        } else if (a == "--set" && has_value) {
            const QString kv = args[++i];
            const int eq = kv.indexOf('=');
            if (eq <= 0) {
                error = "--set needs KEY=VALUE, got '" + kv + "'";
                return BAD_USAGE;
            }
            options.sets.emplace_back(kv.left(eq), kv.mid(eq + 1));
        } else if (a == "--output" && has_value) {
            options.output = args[++i];
        } else if (a == "--spectrum" && has_value) {
            options.spectrum = args[++i];
        } else if (a == "--report" && has_value) {
            options.report = args[++i];
        } else if (a == "--download" && has_value) {
            options.downloads << args[++i];
        } else if (a == "--timeout" && has_value) {
            bool ok = false;
            const QString text = args[++i];
            options.timeout_ms = text.toUInt(&ok);
            if (!ok || options.timeout_ms == 0 || options.timeout_ms > 3600000) {
                error = "--timeout needs a time in milliseconds from 1 to 3600000, got '" + text + "'";
                return BAD_USAGE;
            }
        } else if (a == "--list") {
            options.list = true;
        } else if (a == "--discover") {
            options.list = true;  // a search lists what it finds
            options.discover = true;
        } else {
            static const QStringList with_value = {"--state", "--set", "--output", "--spectrum", "--report",
                                                   "--download", "--timeout"};
            if (with_value.contains(a))
                error = a + " needs a value";
            else
                error = (a.startsWith("--") ? "unknown option '" : "unknown argument '") + a + "'";
            return BAD_USAGE;
        }
    }
    if (options.output.isEmpty() && options.spectrum.isEmpty() && options.report.isEmpty() &&
        options.downloads.isEmpty() && !options.list) {
        error = "nothing to do: give --output, --spectrum, --report, --download or --list";
        return BAD_USAGE;
    }
    const QString suffix = suffix_of(options.output);
    if (!options.output.isEmpty() && suffix != "sigmf" && !vm_main_t::is_waveform_suffix(options.output)) {
        error = "--output must end in .ARB, .wav, .bin or .sigmf-data";
        return BAD_USAGE;
    }
    if (!options.spectrum.isEmpty() && !options.spectrum.endsWith(".csv", Qt::CaseInsensitive)) {
        error = "--spectrum must end in .csv";
        return BAD_USAGE;
    }
    if (!options.report.isEmpty() && !options.report.endsWith(".json", Qt::CaseInsensitive)) {
        error = "--report must end in .json";
        return BAD_USAGE;
    }
    if (!_distinct_paths(options, error))
        return BAD_USAGE;
    for (const auto& [key, value] : options.sets) {
        if (vm_state_file_t::is_key(key) && !vm_state_file_t::check_value(key, value, error))
            return BAD_USAGE;
    }
    return OK;
}

bool cli_app_t::_distinct_paths(const options_t& options, QString& error)
{
    QStringList files;  // inputs first, then every file an output writes
    if (!options.state.isEmpty())
        files << options.state;
    if (!options.output.isEmpty()) {
        files << options.output;
        if (suffix_of(options.output) == "sigmf")
            files << sigmf_meta_path(options.output);
    }
    if (!options.spectrum.isEmpty())
        files << options.spectrum;
    if (!options.report.isEmpty())
        files << options.report;
    QStringList seen;
    for (const QString& f : files) {
        const QString c = canonical(f);
        if (seen.contains(c)) {
            error = "'" + f + "' is named twice: an output would overwrite an input or another output";
            return false;
        }
        seen << c;
    }
    return true;
}

bool cli_app_t::_compute(vm_main_t& vm, QString& error)
{
    vm.compute_now();
    if (vm.m_iqData.empty()) {
        error = "the engine produced no samples (see the report lines above)";
        return false;
    }
    return true;
}

int cli_app_t::run(const QStringList& args)
{
    lib_report_t::set_stream(&std::cerr);
    options_t options;
    QString error;
    const int parsed = _parse(args, options, error);
    if (parsed == -1) {
        std::cout << usage().toStdString();
        return OK;
    }
    if (parsed != OK) {
        std::cerr << "tarvex-cli: " << error.toStdString() << "\n\n" << usage().toStdString();
        return BAD_USAGE;
    }
    QElapsedTimer timer;
    timer.start();
    // A view model of its own, no worker thread; the console host keeps quiet because
    // every failure is reported here with its reason.
    vm_console_host_t host(false);
    vm_main_t vm;
    vm.set_host(&host);
    vm.preset();
    if (!options.state.isEmpty()) {
        if (!QFileInfo(options.state).isFile()) {
            progress("cannot read state file " + options.state + ": no such file");
            return FAILED;
        }
        progress("recalling " + options.state);
        QString message;
        if (!vm.recall_app_state_from(options.state, &message)) {
            progress("cannot recall " + options.state + ": " + message.replace('\n', ' '));
            return FAILED;
        }
        if (!message.isEmpty())
            progress("warning: " + message.replace('\n', ' '));
    }
    for (const auto& [key, value] : options.sets) {
        if (!vm_state_file_t::apply_key(vm, key, value)) {
            std::cerr << "tarvex-cli: unknown key '" << key.toStdString() << "'\n\n" << usage().toStdString();
            return BAD_USAGE;
        }
    }
    if (options.list)
        for (const QString& name : cli_instruments_t::list(options.discover))
            std::cout << "resource " << name.toStdString() << std::endl;
    if (options.output.isEmpty() && options.spectrum.isEmpty() && options.report.isEmpty() &&
        options.downloads.isEmpty())
        return OK;
    progress("computing " + vm.get_modulation_name() + ", " + QString::number(vm.m_symbolLength.value) + " symbols");
    if (!_compute(vm, error) || (!options.output.isEmpty() && !_write_output(vm, options.output, error)) ||
        (!options.spectrum.isEmpty() && !_write_spectrum(vm, options.spectrum, error)) ||
        (!options.report.isEmpty() && !cli_report_t::write(vm, options.report, error))) {
        progress(error);
        return FAILED;
    }
    std::cout << _summary(vm, timer.nsecsElapsed() / 1e9).toStdString() << std::endl;
    const bool meaningless = !vm.has_signal();
    if (meaningless)
        progress("warning: the waveform is silent or not finite (all samples zero, NaN or infinite)");
    if (!options.downloads.isEmpty() &&
        !cli_instruments_t::download(vm.build_waveform_file("CurrentSettings"), options.downloads, options.timeout_ms))
        return FAILED;
    return meaningless ? FAILED : OK;
}

bool cli_app_t::_write_output(const vm_main_t& vm, const QString& path, QString& error)
{
    if (suffix_of(path) == "sigmf")
        return _write_sigmf(vm, path, error);
    progress("writing " + path);
    if (!vm_file_util_t::write_file(vm.host(), path, vm.build_waveform_file(QFileInfo(path).fileName()), &error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return true;
}

bool cli_app_t::_write_sigmf(const vm_main_t& vm, const QString& path, QString& error)
{
    QByteArray data(static_cast<int>(vm.m_iqData.size() * 8), '\0');
    char* p = data.data();
    for (const auto& z : vm.m_iqData) {
        for (double part : {z.real(), z.imag()}) {
            const float f = static_cast<float>(part);
            uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            for (int b = 0; b < 4; ++b)
                *p++ = static_cast<char>((bits >> (8 * b)) & 0xFF);  // little-endian
        }
    }
    QJsonObject global{
        {"core:datatype", "cf32_le"},
        {"core:sample_rate", vm.get_sample_rate()},
        {"core:version", "1.0.0"},
        {"core:description", "Tarvex " + vm.get_modulation_name() + " waveform"},
        {"core:recorder", "tarvex-cli"},
        {"core:extensions", QJsonArray{QJsonObject{{"name", "tarvex"}, {"version", "1.0.0"}, {"optional", true}}}},
        {"tarvex:modulation", vm.get_modulation_name()},
        {"tarvex:data_source", QString::fromStdString(plib_func_t::get_data_source_name(vm.m_selectedDataSourceType))},
        {"tarvex:symbol_rate", static_cast<double>(vm.m_symbolRate.value)},
        {"tarvex:symbol_length", static_cast<double>(vm.m_symbolLength.value)},
        {"tarvex:oversampling", static_cast<double>(vm.m_oversampling.value)},
        {"tarvex:gray", vm.m_grayEnable},
        {"tarvex:filter", QString::fromStdString(plib_func_t::get_filter_name(vm.m_filterType))},
        {"tarvex:filter_alpha", vm.m_filterAlpha.value},
        {"tarvex:filter_length", static_cast<double>(vm.m_filterLength.value)},
        {"tarvex:header", vm.build_waveform_header(QFileInfo(path).fileName())},
    };
    if (vm.m_modulationType == PLIB_MODULATOR_MFSK)
        global.insert("tarvex:fsk_deviation", vm.m_fskDeviation.value);
    if (vm.m_modulationType == PLIB_MODULATOR_MULTITONE && vm.m_multitonePhase != 0) {
        static const char* const plans[] = {"random", "zero", "newman", "low_crest"};
        global.insert("tarvex:multitone_phase", plans[vm.m_multitonePhase]);
    }
    // Only when set, like the waveform header's keys.
    if (vm.impairments_in_files()) {
        static const char* const references[] = {"snr", "es_n0", "eb_n0"};
        global.insert("tarvex:impairments", vm.m_impairmentsEnable);
        global.insert("tarvex:noise", vm.m_noiseEnable);
        global.insert("tarvex:noise_reference", references[vm.m_noiseReference]);
        global.insert("tarvex:noise_level_db", vm.m_noiseLevel.value);
        global.insert("tarvex:iq_gain_imbalance_db", vm.m_iqGainImbalance.value);
        global.insert("tarvex:iq_quadrature_skew_deg", vm.m_iqQuadratureSkew.value);
        global.insert("tarvex:i_offset_pct", vm.m_iOffset.value);
        global.insert("tarvex:q_offset_pct", vm.m_qOffset.value);
        global.insert("tarvex:frequency_offset_hz", vm.applied_frequency_offset());
        global.insert("tarvex:phase_noise", vm.m_phaseNoiseEnable);
        global.insert("tarvex:phase_noise_profile", vm.m_phaseNoiseProfile);
        global.insert("tarvex:random_seed", QString::number(vm.m_randomSeed));  // 64 bits: as text
    }
    if (vm.crest_in_files()) {
        global.insert("tarvex:crest_reduction", true);
        global.insert("tarvex:crest_target_db", vm.m_crestTarget.value);
        const lib_crest_result_t& c = vm.m_signalFigures.impairments.crest;
        if (vm.m_signalFigures.valid)
            global.insert("tarvex:crest_achieved_db", c.applied ? c.crest_db : c.unclipped_crest_db);
    }
    const QJsonObject meta{
        {"global", global},
        {"captures", QJsonArray{QJsonObject{{"core:sample_start", 0}}}},
        {"annotations", QJsonArray{}},
    };
    const QString meta_path = sigmf_meta_path(path);
    progress("writing " + path + " and " + meta_path);
    // Both files are written in full before either replaces what was there.
    QSaveFile data_file(path), meta_file(meta_path);
    const QByteArray meta_bytes = QJsonDocument(meta).toJson();
    const bool written = data_file.open(QIODevice::WriteOnly) && meta_file.open(QIODevice::WriteOnly) &&
                         data_file.write(data) == data.size() && meta_file.write(meta_bytes) == meta_bytes.size();
    if (!written || !data_file.commit() || !meta_file.commit()) {
        const QString reason = !data_file.errorString().isEmpty() && data_file.error() != QFileDevice::NoError
                                   ? data_file.errorString()
                                   : meta_file.errorString();
        error = "cannot write the SigMF recording " + path + ": " + reason;
        return false;
    }
    return true;
}

bool cli_app_t::_write_spectrum(const vm_main_t& vm, const QString& path, QString& error)
{
    QByteArray text = "frequency_hz,level_db\n";
    const size_t n = vm.m_spectrumData.size();
    const double fs = vm.get_sample_rate();
    for (size_t k = 0; k < n; ++k) {
        const double f = lib_fourier_transform_t::shifted_bin_frequency(k, n, fs);
        text += QByteArray::number(f, 'f', 3) + ',' +
                QByteArray::number(lib_common_t::get_cplx_db(vm.m_spectrumData[k]), 'f', 3) + '\n';
    }
    progress("writing " + path);
    if (!vm_file_util_t::write_file(vm.host(), path, text, &error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return true;
}

QString cli_app_t::_summary(const vm_main_t& vm, double seconds)
{
    const double rms = plib_t::get_cplx_arr_rms(vm.m_iqData);
    const double peak = lib_common_t::get_cplx_arr_max_mag(vm.m_iqData);
    const double crest = rms > 0 ? 20.0 * std::log10(peak / rms) : 0.0;
    return QString("samples %1 sample_rate %2 rms %3 peak %4 crest_db %5 time_s %6")
        .arg(vm.m_iqData.size())
        .arg(vm.get_sample_rate(), 0, 'f', 3)
        .arg(rms, 0, 'f', 6)
        .arg(peak, 0, 'f', 6)
        .arg(crest, 0, 'f', 3)
        .arg(seconds, 0, 'f', 3) + cli_report_t::summary_fields(vm);
}
