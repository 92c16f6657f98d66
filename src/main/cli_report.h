#pragma once
// The quality figures of a computed waveform for scripts: a JSON report with the CCDF
// table, and the occupied bandwidth for the summary line.

#include <QString>

class vm_main_t;

class cli_report_t {
public:
    static bool write(const vm_main_t& vm, const QString& path, QString& error);
    // " obw_hz <value>" (or "obw_hz -" for a silent waveform).
    static QString summary_fields(const vm_main_t& vm);
};
