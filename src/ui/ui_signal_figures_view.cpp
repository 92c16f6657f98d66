#include "ui_signal_figures_view.h"

#include <QStringList>
#include <cmath>

#include "ui_value_format.h"
#include "vm_main.h"

namespace {

const QString NONE = QString::fromUtf8("\u2013");

// Two decimals; what rounds to zero reads "0.00", never "-0.00".
QString fixed2(double x) { return QString::number(std::fabs(x) < 0.005 ? 0.0 : x, 'f', 2); }

QString db(double x) { return std::isfinite(x) ? fixed2(x) + " dB" : NONE; }

// An ideal design's EVM is round-off (-300 dB): past -100 dB the figure means nothing more.
QString evm_db(double x) { return std::isfinite(x) && x < -100.0 ? "< -100 dB" : db(x); }

QString hz(double x)
{
    const QString v = format_eng(x, 4, true);
    return v + (v.contains(' ') ? "Hz" : " Hz");  // "1.350 MHz", "500.0 Hz"
}

QString share(double s) { return QString::number(s * 100.0, 'g', 3) + " %"; }

// With impairments on, what the receiver measures back takes the place of the CCDF levels
// and the EVM (both still in their tabs and in the report).
QStringList measured_parts(const lib_signal_figures_t& f)
{
    const lib_impairment_fit_t& m = f.fit;
    const bool obw = f.occupied_bandwidth_hz > 0;
    return {"OBW 99 % " + (obw ? hz(f.occupied_bandwidth_hz) : NONE),
            "Measured: MER " + db(m.mer_db),
            "I/Q " + db(m.gain_imbalance_db) + ", " + fixed2(m.quadrature_skew_deg) + QString::fromUtf8("\u00b0"),
            "Offset I " + fixed2(m.i_offset_pct) + " %, Q " + fixed2(m.q_offset_pct) + " %",
            QString::fromUtf8("\u0394f ") + hz(m.frequency_offset_hz)};
}

}  // namespace

ui_signal_figures_view_t::ui_signal_figures_view_t(QWidget* parent) : QLabel(parent)
{
    setObjectName("signal_figures");
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setText(figures_text({}));
    connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, this, &ui_signal_figures_view_t::refresh);
}

QString ui_signal_figures_view_t::figures_text(const lib_signal_figures_t& f)
{
    QStringList parts;
    parts << "RMS " + (f.valid ? format_significant(f.rms, 4) : NONE);
    parts << "Peak " + (f.valid ? format_significant(f.peak, 4) : NONE);
    parts << "Crest " + (f.valid ? db(f.crest_db) : NONE);
    // Bursts: the level while they are on (the useful samples only), against full scale.
    if (f.valid && f.frame != nullptr)
        parts << "Burst on: RMS " + QString::number(f.frame->rms_on_dbfs, 'f', 2) + " dBFS, peak " +
                QString::number(f.frame->peak_on_dbfs, 'f', 2) + " dBFS";
    if (f.valid && f.fit.valid)
        return (parts + measured_parts(f)).join("    ");
    QStringList ccdf;
    for (int i = 0; i < 4; ++i)
        ccdf << share(lib_signal_figures_t::CCDF_SHARES[i]) + ": " + (f.valid ? db(f.ccdf_db[i]) : NONE);
    parts << "CCDF " + ccdf.join(", ");
    const bool obw = f.valid && f.occupied_bandwidth_hz > 0;
    parts << "OBW 99 % " + (obw ? hz(f.occupied_bandwidth_hz) : NONE);
    const lib_design_evm_t& e = f.evm;
    parts << "EVM " + (e.valid ? fixed2(e.rms_percent) + " % (" + evm_db(e.rms_db) + "), peak " + fixed2(e.peak_percent) + " %"
                               : NONE);
    return parts.join("    ");
}

void ui_signal_figures_view_t::refresh() { setText(figures_text(vm_main_t::instance()->m_signalFigures)); }
