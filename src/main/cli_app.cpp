/*
 * Runs one command-line job: arguments become options, the options configure a design, and the
 * design is computed, written to files and sent to instruments. Parsing rejects malformed or
 * conflicting arguments before a design exists; run then recalls the state file, applies the
 * settings in order, prints the requested lists, and computes only if a file or a download was
 * asked for. The files of a run are staged in one output set and committed together, and downloads
 * start only after that commit succeeded. Result lines go to standard output, progress and errors
 * to standard error, and the exit code tells success, failure and bad usage apart.
 */
#include "cli_app.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "dp_main.h"
#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "lib_report.h"
#include "plib.h"
#include "plib_func.h"
#include "vm_design.h"
#include "vm_export.h"
#include "vm_instruments.h"
#include "vm_main.h"
#include "vm_output_format.h"
#include "vm_output_set.h"
#include "vm_state_file.h"
#include "vm_waveform_file.h"

namespace {

// Uses standard error so that a script reading standard output sees result lines only; std::endl
// flushes, so each step shows as it happens.
void progress(const QString& text)
{
    std::cerr << "tarvex-cli: " << text.toStdString() << std::endl;
}

// One file by one name, whatever the spelling: links and "./" forms resolve alike. On the
// file system's bytes, so that names which are not UTF-8 compare as they are.
QByteArray canonical(const QByteArray& path)
{
    char resolved[PATH_MAX];
    // realpath succeeds only for a path that exists, and then also follows a link in the last
    // component.
    if (::realpath(path.constData(), resolved) != nullptr)
        return resolved;
    // An output often does not exist yet, so only its directory is resolved and the name is put
    // back. A new ./out.wav in /tmp/a has the directory "." and becomes /tmp/a/out.wav. A name
    // without a slash lies in the current directory, and a slash at position 0 means the root,
    // where left(0) would give an empty directory.
    const int slash = path.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray base = path.mid(slash + 1);
    // If the directory cannot be resolved either, its spelling is kept, so two spellings of a
    // missing directory compare as different.
    return (::realpath(dir.constData(), resolved) != nullptr ? QByteArray(resolved) : dir) + '/' + base;
}

}  // namespace

// Goes to standard output for --help and to standard error after a usage error. The exit codes
// listed must match what run returns; 130 and 143 are 128 plus the numbers of SIGINT (2) and
// SIGTERM (15).
QString cli_app_t::usage()
{
    return "usage: tarvex-cli [--state FILE.ini] [--set KEY=VALUE ...] [--strict] [--output FILE]\n"
           "                  [--spectrum FILE.csv] [--report FILE.json] [--download RES ...]\n"
           "                  [--timeout MS] [--profile NAME] [--list-profiles] [--list] [--discover]\n"
           "                  [--help]\n"
           "\n"
           "Computes a waveform with the same engine and rules as the Tarvex window.\n"
           "The preset is applied first, then the state file (as File > Recall applies it),\n"
           "then each --set in order; KEY is a state-file key such as m_symbolLength,\n"
           "m_selectedApskQamModulation, m_oversampling or m_filterAlpha.\n"
           "\n"
           "  --state FILE.ini    settings saved by File > Save As... (or a waveform file)\n"
           "  --set KEY=VALUE     one setting, applied through the same rules as the window; a\n"
           "                      value the rules change is named on standard error\n"
           "  --strict            refuse (exit 2) a --set value the rules would change\n"
           "  --output FILE       .ARB, .wav or .bin: waveform file (header + 16-bit I/Q);\n"
           "                      .sigmf-data: SigMF recording (cf32_le + .sigmf-meta). The\n"
           "                      waveform file codes a sample x as n = round(32768 x) - 1,\n"
           "                      read back as (n + 1) / 32768; its .wav ending is this file,\n"
           "                      not RIFF WAV (the profile wav writes that)\n"
           "  --profile NAME      write --output as an export profile says (word, byte order,\n"
           "                      length rule, container); NAME or a profile's .json file.\n"
           "                      With --download the instrument gets that file, under the\n"
           "                      profile's waveform name, between its commands (each proven\n"
           "                      by *OPC? and SYST:ERR?)\n"
           "  --list-profiles     print the profiles, built-in and the user's\n"
           "  --spectrum FILE     CSV of frequency (Hz) and level (dB relative to the strongest\n"
           "                      line) per spectrum line\n"
           "  --report FILE.json  quality figures: RMS, peak, crest factor, CCDF levels and table,\n"
           "                      occupied bandwidth, design EVM\n"
           "  --download RES      write the waveform to an instrument (a VISA resource such as\n"
           "                      TCPIP0::192.168.1.5::inst0::INSTR, an IP address, or\n"
           "                      address:port for a raw socket); repeatable. OK only when the\n"
           "                      instrument answers *OPC? and SYST:ERR? reports no error, all\n"
           "                      within the one timeout\n"
           "  --timeout MS        the whole download's deadline, confirmation included (default\n"
           "                      10000, or the setting instruments/timeout_ms), plus 1 s per\n"
           "                      MiB of waveform\n"
           "  --list              print the instruments that can be found\n"
           "  --discover          search the network first (a VXI-11 broadcast on every IPv4\n"
           "                      interface, and DNS-SD through the Avahi daemon), then list\n"
           "  --help              this text\n"
           "\n"
           "The outputs of one run are written to temporary files and put in place together once\n"
           "all are complete; a failed or interrupted run leaves the files that were there.\n"
           "Exit codes: 0 done, 1 failed (reason on standard error; also any failed download or\n"
           "a silent waveform, for which nothing is written), 2 bad usage, 130/143 interrupted.\n"
           "Standard output gets one summary line; progress and errors go to standard error.\n";
}

// Returns OK, BAD_USAGE with the reason in error, or -1 when help was asked for. A loop first
// reads the arguments one by one, then the checks that need several options together run. The
// first problem ends the parse, so an unknown option before --help is reported as an error, while
// arguments after --help are not looked at.
int cli_app_t::_parse(const std::vector<QByteArray>& raw, options_t& options, QString& error)
{
    // The decoded list has the same indexes as raw. Options are matched on the decoded text, but
    // output paths are taken from raw, because decoding a name that is not valid in the file
    // system's encoding can lose bytes.
    QStringList args;
    for (const QByteArray& a : raw)
        args << QFile::decodeName(a);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--help" || a == "-h")
            return -1;
        // An option that needs a value but stands last matches none of the branches below and
        // falls to the final else, which reports the missing value. A following argument is taken
        // as the value whatever it looks like, so --state --help recalls a file named --help.
        const bool has_value = i + 1 < args.size();
        if (a == "--state" && has_value) {
            options.state = args[++i];
        } else if (a == "--set" && has_value) {
            const QString kv = args[++i];
            // Splits at the first equals sign, so a=b=c sets a to b=c, and an empty value is
            // allowed. Position -1 means there is no sign and 0 means an empty key; both are
            // refused.
            const int eq = kv.indexOf('=');
            if (eq <= 0) {
                error = "--set needs KEY=VALUE, got '" + kv + "'";
                return BAD_USAGE;
            }
            options.sets.emplace_back(kv.left(eq), kv.mid(eq + 1));
        } else if (a == "--output" && has_value) {
            options.output = raw[static_cast<size_t>(++i)];
        } else if (a == "--spectrum" && has_value) {
            options.spectrum = raw[static_cast<size_t>(++i)];
        } else if (a == "--report" && has_value) {
            options.report = raw[static_cast<size_t>(++i)];
        } else if (a == "--download" && has_value) {
            // Trimming serves this test only; the resource is stored as it was typed.
            if (args[++i].trimmed().isEmpty()) {
                error = "--download needs a resource, an IP address or address:port";
                return BAD_USAGE;
            }
            options.downloads << args[i];
        } else if (a == "--timeout" && has_value) {
            bool ok = false;
            const QString text = args[++i];
            // toUInt clears ok for text, negative numbers and overflow. Zero converts without
            // trouble and so needs its own test; the upper limit is one hour.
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
        } else if (a == "--strict") {
            options.strict = true;
        } else if (a == "--profile" && has_value) {
            options.profile = args[++i];
        } else if (a == "--list-profiles") {
            options.list_profiles = true;
        } else {
            // Lets the message tell a known option lacking its value from an unknown one. A new
            // option that takes a value must be added here as well as to the chain above.
            static const QStringList with_value = {"--state",  "--set",      "--output",  "--spectrum",
                                                   "--report", "--download", "--timeout", "--profile"};
            if (with_value.contains(a))
                error = a + " needs a value";
            else
                error = (a.startsWith("--") ? "unknown option '" : "unknown argument '") + a + "'";
            return BAD_USAGE;
        }
    }
    // --state, --set and --strict only shape a result, so alone they leave nothing to do.
    if (options.output.isEmpty() && options.spectrum.isEmpty() && options.report.isEmpty() &&
        options.downloads.isEmpty() && !options.list && !options.list_profiles) {
        error = "nothing to do: give --output, --spectrum, --report, --download or --list";
        return BAD_USAGE;
    }
    if (!options.profile.isEmpty() && options.output.isEmpty() && options.downloads.isEmpty()) {
        error = "--profile says how --output is written and what --download sends: give one of them too";
        return BAD_USAGE;
    }
    const QString output = QFile::decodeName(options.output);
    // With a profile the file takes any name: the profile decides what is in it.
    if (!options.output.isEmpty() && options.profile.isEmpty() && vm_design_t::suffix_of(output) != "sigmf" &&
        !vm_main_t::is_waveform_suffix(output)) {
        error = "--output must end in " +
            vm_output_formats_t::endings({vm_output_kind_t::WAVEFORM, vm_output_kind_t::SIGMF});
        return BAD_USAGE;
    }
    // Case does not matter, so OUT.CSV passes. This ending and the report's are required with a
    // profile too, since a profile frees only the name of --output.
    if (!options.spectrum.isEmpty() && !options.spectrum.toLower().endsWith(".csv")) {
        error = "--spectrum must end in .csv";
        return BAD_USAGE;
    }
    if (!options.report.isEmpty() && !options.report.toLower().endsWith(".json")) {
        error = "--report must end in .json";
        return BAD_USAGE;
    }
    if (!_distinct_paths(options, error))
        return BAD_USAGE;
    // Checks the values of known keys before any file is read. A key that is_key does not accept
    // passes here and is left to design.set in run.
    for (const auto& [key, value] : options.sets) {
        if (vm_state_file_t::is_key(key) && !vm_state_file_t::check_value(key, value, error))
            return BAD_USAGE;
    }
    return OK;
}

// Compares canonical paths, so --state run.wav with --output ./run.wav is refused even though the
// spellings differ. The state file counts because writing an output over it would destroy the
// input.
bool cli_app_t::_distinct_paths(const options_t& options, QString& error)
{
    std::vector<QByteArray> files;  // inputs first, then every file an output writes
    if (!options.state.isEmpty())
        files.push_back(QFile::encodeName(options.state));
    if (!options.output.isEmpty()) {
        files.push_back(options.output);
        // A sigmf output comes with a metadata file whose name the user did not type, so it is
        // added here to catch a clash with another option.
        if (vm_design_t::suffix_of(QFile::decodeName(options.output)) == "sigmf")
            files.push_back(vm_design_t::sigmf_meta_path(options.output));
    }
    if (!options.spectrum.isEmpty())
        files.push_back(options.spectrum);
    if (!options.report.isEmpty())
        files.push_back(options.report);
    // At most five paths reach this list, so a linear search is enough.
    std::vector<QByteArray> seen;
    for (const QByteArray& f : files) {
        const QByteArray c = canonical(f);
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) {
            error = "'" + QFile::decodeName(f) + "' is named twice: an output would overwrite an input or another output";
            return false;
        }
        seen.push_back(c);
    }
    return true;
}

// For callers that hold decoded arguments. Bytes already lost in decoding cannot be brought back
// here; the overload taking bytes avoids that loss.
int cli_app_t::run(const QStringList& args)
{
    std::vector<QByteArray> raw;
    for (const QString& a : args)
        raw.push_back(QFile::encodeName(a));
    return run(raw);
}

int cli_app_t::run(const std::vector<QByteArray>& args)
{
    // Set before a design exists, so that what the library reports does not mix with the result
    // lines on standard output.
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
    // Called before the first output is staged, so that an interrupted run can keep the promise in
    // the usage text to leave existing files alone.
    vm_output_set_t::remove_on_signals();
    // Read for the summary after the files are committed, so the time covers recall, settings,
    // listing, computing and writing, but not downloads.
    QElapsedTimer timer;
    timer.start();
    // A design of its own, computed in this thread; its host keeps quiet because every
    // failure is reported here with its reason.
    vm_design_t design;
    if (!options.state.isEmpty()) {
        // Only the message depends on this test. recall runs in either case and supplies the
        // reason when the path is not a usable file.
        if (QFileInfo(options.state).isFile())
            progress("recalling " + options.state);
        QString warning;
        if (!design.recall(options.state, error, &warning)) {
            progress(error);
            return FAILED;
        }
        if (!warning.isEmpty())
            progress("warning: " + warning);
    }
    // Settings follow the recalled state and so override it, and each one acts on the result of
    // those before it. A refused setting is bad usage (2), unlike a failed recall, which is a
    // failure (1). Without --strict, a value that the rules changed is accepted and reported
    // through taken.
    for (const auto& [key, value] : options.sets) {
        QString taken;
        if (!design.set(key, value, error, nullptr, &taken, options.strict)) {
            std::cerr << "tarvex-cli: " << error.toStdString() << "\n\n" << usage().toStdString();
            return BAD_USAGE;
        }
        if (!taken.isEmpty())
            progress(taken);
    }
    // A time structure that does not fit the design is refused like a bad value.
    if (const QString frame = design.model().frame_error(); !frame.isEmpty()) {
        // Tested after the whole loop, so the final combination of settings is judged and not a
        // state between two of them.
        std::cerr << "tarvex-cli: " << frame.toStdString() << std::endl;
        return BAD_USAGE;
    }
    if (options.list_profiles)
        _list_profiles();
    vm_export_profile_t profile;
    // Looked up before computing, so a wrong name fails early. Without --profile the object keeps
    // its default state and must not be used; the download below gets nullptr instead.
    if (!options.profile.isEmpty() && !vm_export_profiles_t::find(options.profile, profile, error)) {
        std::cerr << "tarvex-cli: " << error.toStdString() << std::endl;
        return BAD_USAGE;
    }
    // Lists go to standard output with a leading word per line, resource or profile, while the
    // search summary goes to standard error. An empty list is not an error.
    if (options.list) {
        QString summary;
        const QStringList names = vm_instruments_t::list(options.discover, &summary);
        if (options.discover)
            progress(summary);
        for (const QString& name : names)
            std::cout << "resource " << name.toStdString() << std::endl;
    }
    // A run that only lists ends here without computing, though its state file and settings have
    // already been checked.
    if (options.output.isEmpty() && options.spectrum.isEmpty() && options.report.isEmpty() &&
        options.downloads.isEmpty())
        return OK;
    const vm_main_t& vm = design.model();
    progress("computing " + vm.get_modulation_name() + ", " +
             (vm.m_frameEnable ? QString("%1 frame(s) of bursts").arg(vm.m_frameCount.value)
                               : QString::number(vm.m_symbolLength.value) + " symbols"));
    // A silent waveform is refused before anything is written or sent.
    if (!design.compute(error) || !design.check_signal(error) ||
        !(options.profile.isEmpty() || options.output.isEmpty()
              ? _write_outputs(design, options, error)
              : _write_with_profile(design, options, profile, error))) {
        // The steps above stop at the first that fails, and error then holds that step's reason.
        // The profile writer is used only when both a profile and --output are given; a profile
        // meant just for a download leaves the spectrum and report to the plain writer.
        progress(error);
        return FAILED;
    }
    std::cout << design.summary(timer.nsecsElapsed() / 1e9).toStdString() << std::endl;
    // The files are already in place, so a failed download changes the exit code to 1 but does not
    // undo them.
    if (!options.downloads.isEmpty() && !_download(design, options, options.profile.isEmpty() ? nullptr : &profile))
        return FAILED;
    return OK;
}

// Stages each requested file and commits once at the end. A failure while staging returns before
// the commit, so no target has been replaced by then.
bool cli_app_t::_write_outputs(const vm_design_t& design, const options_t& options, QString& error)
{
    vm_output_set_t outputs;
    for (const QByteArray& path : {options.output, options.spectrum, options.report}) {
        if (path.isEmpty())
            continue;
        const QString text = QFile::decodeName(path);
        // Names both files of a sigmf pair, since the second is written without being asked for by
        // name.
        progress(vm_design_t::suffix_of(text) == "sigmf"
                     ? "writing " + text + " and " + QFile::decodeName(vm_design_t::sigmf_meta_path(path))
                     : "writing " + text);
        if (!design.stage(outputs, path, error))
            return false;
    }
    return outputs.commit(error);
}

// Profiles that load go to standard output and problems found on the way to standard error.
// Problems do not affect the exit code, since nothing is returned.
void cli_app_t::_list_profiles()
{
    QStringList problems;
    for (const vm_export_profile_t& p : vm_export_profiles_t::all(&problems))
        std::cout << "profile " << p.name.toStdString() << ": " << p.description.toStdString() << std::endl;
    for (const QString& problem : problems)
        progress(problem);
}

// The profile shapes --output only; the spectrum is staged as in a plain run. All go into one set,
// so a failure in any of them stops the commit of the others. The caller makes sure that --output
// is not empty.
bool cli_app_t::_write_with_profile(const vm_design_t& design, const options_t& options,
                                    const vm_export_profile_t& profile, QString& error)
{
    vm_output_set_t outputs;
    QString summary;
    if (!design.stage_with_profile(outputs, options.output, profile, error, &summary))
        return false;
    // Printed after staging, because stage_with_profile fills in the summary.
    progress("writing " + QFile::decodeName(options.output) + " as " + summary);
    if (!options.spectrum.isEmpty() && !design.stage(outputs, options.spectrum, error))
        return false;
    if (!options.report.isEmpty()) {
        // The report says what the profile made of the design too.
        QJsonObject report = design.report();
        // The report is extended and turned into JSON here, because design.stage is not given the
        // profile and could not add this entry.
        report.insert("export", vm_export_t::plan_json(design.model(), profile));
        if (!outputs.stage(options.report, QJsonDocument(report).toJson(), error))
            return false;
    }
    return outputs.commit(error);
}

// Tries the instruments one after another and goes on after a failure, so one unreachable device
// does not keep the waveform from the rest. Each call is given the full timeout_ms. A null profile
// means the plain form is sent.
bool cli_app_t::_download(const vm_design_t& design, const options_t& options, const vm_export_profile_t* profile)
{
    bool all = true;
    for (const QString& given : options.downloads) {
        const vm_download_result_t r = design.download(given, options.timeout_ms, profile);
        // The log is printed once download has returned, so the steps of one instrument appear
        // together and not while they happen.
        for (const QString& step : r.log)
            progress(r.resource + ": " + step);
        // One line per instrument with one of three outcomes. The connection is tested first, so a
        // device that was not reached is not reported as a failed transfer.
        std::cout << "instrument " << r.resource.toStdString() << " idn '" << r.idn.toStdString() << "' "
                  << (!r.connected ? "connect failed" : r.ok ? "download ok" : "download failed") << std::endl;
        if (!r.ok)
            std::cerr << "tarvex-cli: " << r.resource.toStdString() << ": "
                      << (r.connected ? "download failed: " : "cannot connect: ") << r.reason.toStdString()
                      << std::endl;
        // Once false it stays false: ok, failed, ok gives false, and run then exits with 1.
        all = all && r.ok;
    }
    return all;
}
