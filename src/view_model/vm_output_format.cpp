/*
 * Answers questions about file endings from one static table: what kind a path is, which endings a
 * kind has and which dialog filters offer it. Paths are matched by their ending in any case, dot
 * included, so "a.arb" is a waveform and "arb" is not. The table's order is also the order of the
 * endings and filters in the texts made from it.
 */
#include "vm_output_format.h"

#include <algorithm>

const std::vector<vm_output_format_t>& vm_output_formats_t::rows()
{
    using K = vm_output_kind_t;
    static const std::vector<vm_output_format_t> table = {
        {"ARB", K::WAVEFORM, "Waveform Files (*.ARB)"}, {"wav", K::WAVEFORM, "Waveform Files (*.wav)"},
        {"bin", K::WAVEFORM, "Waveform Files (*.bin)"}, {"sigmf-data", K::SIGMF, nullptr},
        {"csv", K::SPECTRUM_CSV, "CSV Files (*.csv)"},  {"json", K::REPORT_JSON, nullptr},
        {"txt", K::RAW_TXT, "Raw IQ Data (*.txt)"},
    };
    return table;
}

const vm_output_format_t* vm_output_formats_t::of_path(const QString& path)
{
    for (const vm_output_format_t& f : rows())
        if (path.endsWith(QString(".") + f.ending, Qt::CaseInsensitive))
            return &f;
    return nullptr;
}

bool vm_output_formats_t::is(const QString& path, vm_output_kind_t kind)
{
    const vm_output_format_t* f = of_path(path);
    return f != nullptr && f->kind == kind;
}

QString vm_output_formats_t::endings(const std::vector<vm_output_kind_t>& kinds)
{
    QStringList out;
    for (const vm_output_format_t& f : rows())
        if (std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end())
            out << QString(".") + f.ending;
    // No match gives an empty string and a single ending stands alone. From two on, the last is
    // joined with "or": WAVEFORM gives ".ARB, .wav or .bin".
    if (out.size() < 2)
        return out.join("");
    const QString last = out.takeLast();
    return out.join(", ") + " or " + last;
}

QString vm_output_formats_t::filters(const std::vector<vm_output_kind_t>& kinds)
{
    QStringList out;
    for (const vm_output_format_t& f : rows())
        if (f.filter != nullptr && std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end())
            out << f.filter;
    return out.join(";;");
}
