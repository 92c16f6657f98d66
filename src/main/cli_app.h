#pragma once
// tarvex-cli: the window's waveform engine for scripts and test benches. Builds the same
// view model without a window, applies the preset, an optional state file and single
// settings, runs the engine and writes a waveform file, a SigMF recording and/or a
// spectrum table.

#include <QString>
#include <QByteArray>
#include <QStringList>

#include "vm_export_profile.h"
#include <utility>
#include <vector>

class vm_design_t;

class cli_app_t {
public:
    static constexpr int OK = 0;
    static constexpr int FAILED = 1;
    static constexpr int BAD_USAGE = 2;

    // Runs the tool with the arguments after the program name, as the file system's bytes
    // (a path need not be UTF-8); returns the exit code.
    static int run(const std::vector<QByteArray>& args);
    static int run(const QStringList& args);
    static QString usage();

private:
    struct options_t {
        QString state;
        std::vector<std::pair<QString, QString>> sets;
        QByteArray output;  // outputs in the file system's bytes
        QByteArray spectrum;
        QByteArray report;
        QStringList downloads;
        uint32_t timeout_ms = 0;  // 0: the configured base timeout
        bool list = false;
        bool discover = false;
        bool strict = false;
        QString profile;  // a name or a .json file: how --output is written
        bool list_profiles = false;
    };
    static int _parse(const std::vector<QByteArray>& args, options_t& options, QString& error);
    // False when a file is named twice (an output over an input or another output).
    static bool _distinct_paths(const options_t& options, QString& error);
    static bool _write_outputs(const vm_design_t& design, const options_t& options, QString& error);
    // Prints one "profile NAME: description" line each, and the user files left out.
    static void _list_profiles();
    static bool _write_with_profile(const vm_design_t& design, const options_t& options,
                                    const vm_export_profile_t& profile, QString& error);
    // Prints one "instrument" line per resource, and each failure's reason; false when any failed.
    static bool _download(const vm_design_t& design, const options_t& options,
                          const vm_export_profile_t* profile = nullptr);
};
