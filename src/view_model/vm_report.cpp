#include "vm_report.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "lib_signal_figures.h"
#include "vm_main.h"
#include "vm_setting_table.h"

namespace {


// JSON has no NaN: a figure that cannot be told is null.
QJsonValue number(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

// Share of the samples whose power exceeds the mean by each level from 0 to 15 dB.
QJsonArray ccdf_table(const vm_main_t& vm)
{
    QJsonArray table;
    double mean = 0.0;
    for (const auto& z : vm.m_iqData)
        mean += std::norm(z);
    if (vm.m_iqData.empty() || !(mean > 0))
        return table;
    mean /= static_cast<double>(vm.m_iqData.size());
    for (int tenth = 0; tenth <= 150; tenth += 5) {
        const double ratio = std::pow(10.0, tenth / 100.0);
        size_t above = 0;
        for (const auto& z : vm.m_iqData)
            above += std::norm(z) > ratio * mean;
        table.append(QJsonObject{{"level_db", tenth / 10.0},
                                 {"share", static_cast<double>(above) / static_cast<double>(vm.m_iqData.size())}});
    }
    return table;
}

// Null for families without fixed points.
QJsonValue evm_of(const lib_design_evm_t& e)
{
    if (!e.valid)
        return QJsonValue::Null;
    return QJsonObject{{"rms_percent", e.rms_percent}, {"rms_db", e.rms_db}, {"peak_percent", e.peak_percent},
                       {"symbols", static_cast<double>(e.symbols)},
                       {"symbol_errors", static_cast<double>(e.symbol_errors)}};
}

// The impairments as set (the frequency offset as applied, on the waveform's grid) and what
// the realisation holds.
QJsonObject impairments_of(const vm_main_t& vm)
{
    const lib_impairments_result_t& r = vm.m_signalFigures.impairments;
    QJsonObject set = QJsonObject::fromVariantMap(vm_setting_table_t::report_values(vm_report_in_t::IMPAIRMENTS, vm));
    set.insert("frequency_offset_hz", r.frequency_offset_hz);
    set.insert("carrier_leakage_dbc", number(r.carrier_leakage_dbc));
    if (vm.m_noiseEnable)
        set.insert("snr_db", r.snr_db);
    if (vm.m_phaseNoiseEnable)
        set.insert("phase_jitter_deg", r.phase_jitter_deg);
    QJsonObject out{{"set", set}};
    const lib_impairment_fit_t& m = vm.m_signalFigures.fit;
    if (m.valid)
        out.insert("measured", QJsonObject{{"gain_imbalance_db", m.gain_imbalance_db},
                                           {"quadrature_skew_deg", m.quadrature_skew_deg},
                                           {"i_offset_pct", m.i_offset_pct},
                                           {"q_offset_pct", m.q_offset_pct},
                                           {"frequency_offset_hz", m.frequency_offset_hz},
                                           {"mer_db", m.mer_db}});
    return out;
}

// Where the bursts of a structured design are.
QJsonArray frame_of(const lib_frame_layout_t& layout)
{
    QJsonArray out;
    for (const lib_frame_span_t& s : layout.spans)
        if (s.kind == "burst")
            out.append(QJsonObject{{"frame", int(s.frame) + 1},
                                   {"slot", int(s.slot) + 1},
                                   {"start", static_cast<double>(s.start)},
                                   {"samples", static_cast<double>(s.count)},
                                   {"useful_start", static_cast<double>(s.useful_start)},
                                   {"useful_samples", static_cast<double>(s.useful_count)}});
    return out;
}

// The crest-factor reduction as set and what it reached.
QJsonObject crest_of(const vm_main_t& vm)
{
    const lib_crest_result_t& c = vm.m_signalFigures.impairments.crest;
    QJsonObject out = QJsonObject::fromVariantMap(vm_setting_table_t::report_values(vm_report_in_t::CREST, vm));
    for (auto [name, value] : {std::pair<const char*, QJsonValue>{"applied", c.applied},
                                 {"unclipped_crest_db", number(c.unclipped_crest_db)},
                                 {"crest_db", number(c.crest_db)},
                                 {"iterations", c.iterations},
                                 {"band_hz", c.band_hz},
                                 {"unclipped_out_of_band_db", number(c.unclipped_out_of_band_db)},
                                 {"out_of_band_db", number(c.out_of_band_db)}})
        out.insert(name, value);
    return out;
}

}  // namespace

QString vm_report_t::summary_fields(const vm_main_t& vm)
{
    // Computed by the worker with the samples.
    const lib_signal_figures_t& f = vm.m_signalFigures;
    QString fields = f.valid ? QString(" obw_hz %1").arg(f.occupied_bandwidth_hz, 0, 'f', 1) : QString(" obw_hz -");
    fields += f.evm.valid ? QString(" evm_pct %1").arg(f.evm.rms_percent, 0, 'f', 3) : QString(" evm_pct -");
    return fields;
}

QJsonObject vm_report_t::build(const vm_main_t& vm)
{
    // Computed by the worker with the samples.
    const lib_signal_figures_t& f = vm.m_signalFigures;
    QJsonArray levels;
    for (int i = 0; i < 4; ++i)
        levels.append(QJsonObject{{"share", lib_signal_figures_t::CCDF_SHARES[i]}, {"level_db", number(f.ccdf_db[i])}});
    const QJsonObject report{
        {"modulation", vm.get_modulation_name()},
        {"samples", static_cast<double>(vm.m_iqData.size())},
        {"sample_rate_hz", vm.get_sample_rate()},
        {"valid", f.valid},
        {"rms", number(f.valid ? f.rms : NAN)},
        {"peak", number(f.valid ? f.peak : NAN)},
        {"crest_factor_db", number(f.valid ? f.crest_db : NAN)},
        {"occupied_bandwidth_hz", number(f.valid ? f.occupied_bandwidth_hz : NAN)},
        {"ccdf_levels", levels},
        {"ccdf_table", ccdf_table(vm)},
        {"evm", evm_of(f.evm)},
    };
    QJsonObject full = report;
    if (f.impairments.applied)
        full.insert("impairments", impairments_of(vm));
    if (vm.crest_in_files() && f.valid)
        full.insert("crest_reduction", crest_of(vm));
    if (vm.m_modulationType == PLIB_MODULATOR_MFSK && f.valid)
        full.insert("fsk_seam_offset_hz", f.seam_offset_hz);
    // A structured design's level while its bursts are on (the useful samples only).
    if (f.frame != nullptr) {
        full.insert("rms_on_dbfs", number(f.frame->rms_on_dbfs));
        full.insert("peak_on_dbfs", number(f.frame->peak_on_dbfs));
        full.insert("bursts", frame_of(*f.frame));
    }
    // The seed the random parts were drawn from (the clock's when none was set): set it as
    // m_randomSeed to repeat the run. As text: 64 bits.
    if (vm.m_seedUsed != 0)
        full.insert("random_seed_used", QString::number(vm.m_seedUsed));
    return full;
}

