#pragma once
// A design written as an export profile says: its length planned (whole repetitions of the
// loop), its samples coded, and the container around them (the native file, header-less
// words, NumPy .npy, RIFF WAV, CSV). Nothing is written here; the caller stages the bytes.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include "lib_export.h"
#include "lib_types.h"
#include "vm_export_profile.h"

class vm_main_t;

struct vm_export_result_t {
    bool ok = false;
    QString error;
    QByteArray bytes;
    QByteArray marker_bytes;  // the marker byte file's, when the profile keeps one and there are markers
    QJsonArray annotations;  // SigMF annotations of the marker intervals
    lib_export_t::length_plan_t plan;
    uint64_t clipped = 0;
    double rms_dbfs = 0.0;
    double peak_dbfs = 0.0;
    // "vsg-classic: 4096 samples (4 repetitions of 1024), 8192 bytes, RMS -3.65 dBFS, peak -0.92 dBFS, 0 clipped"
    QString summary(const vm_export_profile_t& p) const;
};

class vm_export_t {
public:
    // The bytes of the design's last result as the profile wants them; file_name goes into
    // a native header. Markers (one byte a sample of the loop, channel m in bit m; none given:
    // the design's own) go where the profile keeps them; a profile that cannot keep one refuses.
    static vm_export_result_t build(const vm_main_t& vm, const vm_export_profile_t& p, const QString& file_name,
                                    const std::vector<uint8_t>& markers = {});
    // Where the marker byte file of a waveform at path goes: its ending replaced by the
    // profile's marker ending.
    static QByteArray marker_path(const QByteArray& path, const vm_export_profile_t& p);
    // What a download with the profile sends: the file it writes, under its waveform name, and
    // what the command templates are filled with (the name, the length in samples, the sample
    // rate in Hz, the level in dBFS); false with the reason when the profile cannot be met.
    static bool download_payload(const vm_main_t& vm, const vm_export_profile_t& p, QByteArray& payload,
                                 QMap<QString, QString>& values, QString& error);
    // "600 samples (3 repetitions of 200)": what a plan makes of a loop.
    static QString length_text(const lib_export_t::length_plan_t& plan);
    // The loop-length calculator's answer for the report: the profile, the length it makes
    // (samples, repetitions, seconds, bytes) and the headroom, or why no length fits.
    static QJsonObject plan_json(const vm_main_t& vm, const vm_export_profile_t& p);
    // The containers around coded bytes (exposed for tests).
    static QByteArray npy(const lib_export_t::encoded_t& e, uint64_t samples, const lib_export_profile_t& p);
    static QByteArray wav(const lib_export_t::encoded_t& e, uint64_t samples, double sample_rate,
                          const lib_export_profile_t& p);
    static QByteArray csv(const lib_iq_data_arr_t& x, uint32_t repetitions, double sample_rate,
                          const lib_export_profile_t& p, const lib_export_t::encoded_t& e,
                          const std::vector<uint8_t>& markers = {});
    // MAT v5 (little-endian): I and Q as column vectors of the word's class, fs in Hz.
    static QByteArray mat(const lib_export_t::encoded_t& e, uint64_t samples, double sample_rate,
                          const lib_export_profile_t& p, const std::vector<uint8_t>& markers = {},
                          uint32_t repetitions = 1);
    // "RMS -3.01 dBFS, peak -0.92 dBFS": the level a coding gives, to 0.01 dB.
    static QString level_text(double rms_dbfs, double peak_dbfs);
};
