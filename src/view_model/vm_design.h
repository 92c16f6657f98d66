#pragma once
// One design for every headless caller (the command line, the Python module): settings by
// their state-file key (or a readable alias) through the view model's own rules, the
// computation in the caller's thread on an engine of its own, every output format the
// command line writes, the figures, and downloads. Designs are independent of each other:
// several may compute at once on different threads.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

#include "vm_console_host.h"
#include "vm_instruments.h"
#include "vm_main.h"

class dp_main_t;
class vm_output_set_t;
struct vm_export_profile_t;
struct vm_export_result_t;

class vm_design_t {
public:
    vm_design_t();  // the preset
    // A design with the settings of `other` (no result yet).
    static std::unique_ptr<vm_design_t> with_settings_of(const vm_design_t& other);
    ~vm_design_t();
    vm_design_t(const vm_design_t&) = delete;
    vm_design_t& operator=(const vm_design_t&) = delete;

    vm_main_t& model() { return m_vm; }
    const vm_main_t& model() const { return m_vm; }

    // One setting by its state-file key, exactly as --set KEY=VALUE: the text must read as
    // the key's type and name an entry of its table, then the setters clamp as the window
    // does. False with the command line's message: unknown_key tells which kind of error.
    // A value the rules change (clamped into its range, or moved by another setting) is
    // taken with a note in *taken ("m_filterAlpha=1.5 taken as 1 (range 0.1 to 1)"), or with
    // strict refused with that text as the error and the design left as it was.
    bool set(const QString& key, const QString& text, QString& error, bool* unknown_key = nullptr,
             QString* taken = nullptr, bool strict = false);
    // The same for a readable alias (modulation="64QAM", filter="Root Cosine", alpha=0.22,
    // symbols, symbol_rate, oversampling, data_source="PN15", gray, ...) or a state-file key.
    bool set_named(const QString& name, const QString& text, QString& error, bool* unknown_key = nullptr,
                   QString* taken = nullptr, bool strict = false);
    // The aliases and the state-file keys they stand for.
    static QStringList aliases();
    static QString alias_key(const QString& alias);
    // Every state-file key in file order, and a key's effective value after the rules.
    static QStringList keys();
    QVariant value(const QString& key) const;

    bool recall(const QString& path, QString& error, QString* warning = nullptr);
    // The settings of a state file's text (as vm_state_file_t::build makes it).
    bool load_state_text(const QByteArray& text, QString& error);
    // False for a key that is derived from the others (read only).
    static bool is_settable(const QString& key);
    bool save(const QString& path, QString& error) const;
    // Computes the design now; false (with the reason) when the engine made no samples.
    bool compute(QString& error);

    // Writes by the file's ending: .ARB, .wav, .bin (waveform file), .sigmf-data (with its
    // .sigmf-meta), .csv (spectrum), .json (report). Nothing is written for a silent or
    // non-finite waveform; a recording's two files are put in place together.
    bool write(const QString& path, QString& error) const;
    // The same for a path in the file system's bytes (a name need not be UTF-8).
    bool write_native(const QByteArray& path, QString& error) const;
    // Adds the file(s) of one output to a set that the caller commits with the others.
    bool stage(vm_output_set_t& outputs, const QByteArray& path, QString& error) const;
    // The waveform at path as an export profile says (a profile's name or .json file), put in
    // place whole or not at all; false with the reason. summary gets what the profile made.
    // Markers (one byte a sample of the loop, channel m in bit m) go where the profile keeps
    // them (a marker byte file is put in place with the waveform).
    bool write_with_profile(const QByteArray& path, const QString& profile, QString& error, QString* summary = nullptr,
                            const std::vector<uint8_t>& markers = {}) const;
    // The same staged beside other outputs of one run.
    bool stage_with_profile(vm_output_set_t& outputs, const QByteArray& path, const vm_export_profile_t& profile,
                            QString& error, QString* summary = nullptr, const std::vector<uint8_t>& markers = {}) const;
    // The same for any model's last result (the window's too).
    static bool stage_profile(const vm_main_t& vm, vm_output_set_t& outputs, const QByteArray& path,
                              const vm_export_profile_t& profile, QString& error, QString* summary = nullptr,
                              const std::vector<uint8_t>& markers = {});
    // False (with the message every caller gives) when the waveform is silent or not finite.
    bool check_signal(QString& error) const;
    static QString silent_text();
    // ".ARB, .wav, .bin, .sigmf-data, .csv or .json": what write() takes.
    static QString written_endings();
    static bool is_output_path(const QString& path);
    static QString suffix_of(const QString& path);
    static QString sigmf_meta_path(const QString& data_path);
    static QByteArray sigmf_meta_path(const QByteArray& data_path);

    // The bytes of each output.
    QByteArray waveform_bytes(const QString& file_name) const;
    QByteArray sigmf_data_bytes() const;
    QByteArray sigmf_meta_bytes(const QString& file_name, const QString& datatype = "cf32_le") const;
    QByteArray spectrum_bytes() const;
    QByteArray report_bytes() const;

    QJsonObject report() const;
    QString header(const QString& file_name = "CurrentSettings") const;
    // samples, sample rate, RMS, peak, crest factor, time, occupied bandwidth, EVM.
    QString summary(double seconds) const;
    // The waveform file (named CurrentSettings) to one instrument; with a profile, the
    // waveform as the profile writes it, under its name, between its commands.
    vm_download_result_t download(const QString& resource, uint32_t base_timeout_ms = 0,
                                  const vm_export_profile_t* profile = nullptr) const;

private:
    // With an export's result: its level and its marker annotations too.
    static QJsonObject sigmf_meta(const vm_main_t& vm, const QString& file_name, const QString& datatype,
                                  const vm_export_result_t* exported = nullptr);

    vm_console_host_t m_host{false};
    std::unique_ptr<dp_main_t> m_engine;
    vm_main_t m_vm;
};
