#pragma once
// The quality figures of a computed waveform for scripts: a JSON report with the CCDF
// table, and the occupied bandwidth and EVM for the summary line.

#include <QJsonObject>
#include <QString>

class vm_main_t;

class vm_report_t {
public:
    // The report's object: figures, CCDF levels and table, EVM, impairments and crest
    // reduction when those are on.
    static QJsonObject build(const vm_main_t& vm);
    // " obw_hz <value> evm_pct <value>" ("-" where a figure cannot be given).
    static QString summary_fields(const vm_main_t& vm);
};
