#pragma once
// Export profiles: JSON files that each describe what one class of instrument takes (the
// sample word and coding, the lengths, the container). Built-in ones ship read-only in the
// program; the user adds more in the profiles folder of the configuration directory, and
// tarvex-cli --profile takes a file's path too. A file with a missing field, a value out of
// range or an unknown word is refused with the file, the field and the value named.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "com_command_set.h"
#include "lib_export_profile.h"

struct vm_export_profile_t {
    lib_export_profile_t coding;
    QString name;
    QString description;
    QString source;  // where the numbers come from
    QString container;  // native, binary, npy, wav, csv
    QString extension;  // the file's usual ending, without the dot
    QString marker_extension;  // the marker byte file's ending, beside the waveform
    com_command_set_t commands;  // what a download with the profile sends
    QString file;  // where it was read from
};

class vm_export_profiles_t {
public:
    static const QStringList& containers();
    // A profile from a file's bytes; false with "FILE: field 'length.granularity' is 0, not
    // 1 to 512" and the like. Optional: "markers" (storage none, byte_file with its
    // extension, low_bits with {marker, word, bit} rows, columns, annotations) and "download"
    // (name, data, before, after: command templates, or {"link": "device_clear" or
    // "status_byte"}).
    static bool parse(const QByteArray& json, const QString& file, vm_export_profile_t& out, QString& error);
    // The built-in profiles and then the user's (a user file that cannot be read or that
    // takes a built-in's name is left out, with its reason in problems).
    static std::vector<vm_export_profile_t> all(QStringList* problems = nullptr);
    // By name, or by the path of a .json file; false with the reason.
    static bool find(const QString& name_or_path, vm_export_profile_t& out, QString& error);
    // The user's folder of profiles.
    static QString user_folder();
};
