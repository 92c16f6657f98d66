#pragma once
// The files Tarvex writes and reads, one row per ending: what the file holds, whether the
// window's dialogs offer it, and the text of its dialog filter. Every list of endings (the
// writers' dispatch, the dialogs' filters, the refusals that name the valid endings) is made
// from these rows.

#include <QString>
#include <QStringList>
#include <vector>

enum class vm_output_kind_t { WAVEFORM, SIGMF, SPECTRUM_CSV, REPORT_JSON, RAW_TXT };

struct vm_output_format_t {
    const char* ending;  // without the dot, as written ("ARB", "sigmf-data")
    vm_output_kind_t kind;
    const char* filter;  // the file dialog's filter, or nullptr where no dialog offers it
};

class vm_output_formats_t {
public:
    static const std::vector<vm_output_format_t>& rows();
    // The row whose ending the path has (any case), or nullptr.
    static const vm_output_format_t* of_path(const QString& path);
    static bool is(const QString& path, vm_output_kind_t kind);
    // ".ARB, .wav, .bin or .sigmf-data": the endings of these kinds, for a refusal.
    static QString endings(const std::vector<vm_output_kind_t>& kinds);
    // "Waveform Files (*.ARB);;Waveform Files (*.wav);;..." for these kinds.
    static QString filters(const std::vector<vm_output_kind_t>& kinds);
};
