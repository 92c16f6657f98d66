#include "dp_main.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include "plib_worker_thread.h"
#include <QtDebug>
#include <exception>
#include <future>
#include <system_error>
#include <utility>

#include "lib_fourier_transform.h"
#include "lib_impairment_fit.h"
#include "lib_memory.h"
#include "lib_parallel.h"
#include "lib_report.h"
#include "plib_func.h"

dp_main_t* dp_main_t::instance()
{
    static dp_main_t* worker = new dp_main_t();  // lives until process exit
    return worker;
}

QThread* dp_main_t::thread_instance()
{
    static QThread* thread = new QThread();
    return thread;
}

void dp_main_t::start_thread()
{
    qRegisterMetaType<dp_display_data_t>("dp_display_data_t");
    qRegisterMetaType<dp_waveform_arrays_t>("dp_waveform_arrays_t");
    plib_worker_thread_t::start(instance(), thread_instance());
}

void dp_main_t::stop_thread()
{
    plib_worker_thread_t::stop(thread_instance());
}

bool dp_main_t::_transfer_modulation_config(const plib_modulation_config_t& in, lib_modulation_config_t& out)
{
    out.bit_arr.clear();
    out.constellation_map.clear();
    if (in.modulator_type == PLIB_MODULATOR_MULTITONE) {
        lib_report_t::line("dp_main_t::_transfer_modulation_config", "Illegal modulatior type!");
        return false;
    }
    out.modulator_type = plib_func_t::transfer_modulator_type(in.modulator_type);
    out.symbol_rate = in.symbol_rate;
    out.oversampling_ratio = in.oversampling_ratio;
    out.constellation_type = plib_func_t::transfer_constellation_type(in.constellation_type);
    out.fsk_deviation = in.fsk_deviation;
    out.gray_enable = in.gray_enable;
    out.impairments = in.impairments;
    out.frame = in.frame;
    if (out.constellation_type == LIB_CONST_CUSTOM)
        out.constellation_map = in.constellation_map;
    out.data_source_type = in.data_source_type;
    out.symbol_length = in.symbol_length;
    out.bit_arr = in.bit_arr;
    out.filter = in.filter;
    return true;
}

lib_multitone_config_t dp_main_t::_transfer_multitone_config(const plib_multitone_config_t& in)
{
    lib_multitone_config_t out;
    const uint32_t n = in.tone_number;
    out.sample_rate = in.sample_rate;
    out.tone_number = n;
    out.single_side = in.single_side;
    out.notch_enable = in.notch_enable;
    if (in.mode) {
        out.start_freq = in.start_freq;
        out.stop_freq = in.stop_freq;
    } else {
        out.start_freq = n > 0 ? in.freq_spacing / (2.0 * n) : 0.0;
        out.stop_freq = in.freq_spacing * 0.5;
    }
    if (in.notch_enable && in.notch_stop_freq > in.notch_start_freq) {
        // One tone sits at the start frequency: there is no step to divide.
        const double step = n > 1 ? (out.stop_freq - out.start_freq) / (n - 1) : 0.0;
        for (uint32_t k = 0; k < n; ++k) {
            const double f = out.start_freq + k * step;
            if (!(in.notch_start_freq <= f && f < in.notch_stop_freq))
                out.tone_freq_arr.push_back(f);
        }
    }
    return out;
}

void dp_main_t::_set_modulation_config(const plib_modulation_config_t& config)
{
    lib_modulation_config_t lib_config;
    if (_transfer_modulation_config(config, lib_config))
        m_iqWaveform.set_modulation_config(lib_config);
}

void dp_main_t::_set_multitone_config(const plib_multitone_config_t& config)
{
    m_multitone.set_config(_transfer_multitone_config(config));
    m_multitone.set_phase_plan(config.phase_plan);
}

void dp_main_t::_report_exception(int line, const char* what)
{
    const QStringList pieces = {
        "\x1b[0;31m", "[×] dp_main_t exec error:", "\n",
        "\x1b[0;31m", "--> LINE:", "\x1b[0m", "\x1b[1;34m", QString::number(line), "\x1b[0m", "\n",
        "\x1b[0;31m", "--> FUNC:", "\x1b[0m", "\x1b[1;34m", "update_waveform", "\x1b[0m", "\n",
        "\x1b[0;31m", "--> exception:", "\x1b[0m", "\x1b[1;34m", QString::fromLocal8Bit(what), "\x1b[0m",
    };
    QMessageLogger(__FILE__, line, Q_FUNC_INFO).debug().noquote() << pieces.join(' ');
}

// What needs only the samples starts as soon as they exist and runs beside the spectrum's
// transform: the figures of the samples, the design's EVM, the eye image and, for a
// window, the charts' sample arrays.
dp_main_t::side_work_t dp_main_t::_start_sample_work(const lib_iq_data_arr_t& iq,
                                                     const plib_modulation_config_t& config)
{
    side_work_t side;
    side.figures = lib_parallel_t::beside([&iq] { return lib_signal_figures_t::of_samples(iq); });
    // A structured loop's symbols are not the design's stream: no design EVM or eye.
    if (config.modulator_type != PLIB_MODULATOR_MULTITONE && !config.frame.enable) {
        const lib_modulation_base_t& design = m_iqWaveform.current();
        side.evm = lib_parallel_t::beside([&design] { return lib_design_evm_t::of_design(design); });
        const uint32_t ratio = config.oversampling_ratio;
        side.eye = lib_parallel_t::beside([&iq, ratio] { return lib_eye_diagram_t::compute(iq, ratio); });
    }
    // Each half takes its own arrays of m_spareDisplay; it is left alone until they finish.
    if (m_displayEnabled)
        side.display = lib_parallel_t::beside([&iq, this] { return dp_display_data_t::prepare_samples(iq, m_spareDisplay); });
    return side;
}

// What needs only the spectrum: its occupied bandwidth and, for a window, its chart arrays.
// They run while the worker copies the arrays into the queued event.
void dp_main_t::_start_spectrum_work(result_t& r, double sample_rate)
{
    const lib_iq_data_arr_t* spectrum = r.spectrum;
    r.side.occupied_bandwidth = lib_parallel_t::beside([spectrum, sample_rate] {
        return lib_signal_figures_t::occupied_bandwidth(*spectrum, sample_rate);
    });
    if (r.side.display.valid())
        r.side.spectrum_display = lib_parallel_t::beside([spectrum, sample_rate, this] {
            return dp_display_data_t::prepare_spectrum(*spectrum, sample_rate, m_lastDisplay, m_spareDisplay);
        });
}

dp_main_t::result_t dp_main_t::_compute(const plib_modulation_config_t& config)
{
    static const lib_iq_data_arr_t empty;
    result_t r{&empty, &empty, {}};
    m_multitoneSpectrum.clear();
    // Arrays handed back are used or let go of here, never kept for later.
    lib_iq_data_arr_t spare_iq, spare_spectrum;
    {
        std::lock_guard<std::mutex> lock(m_spareMutex);
        spare_iq = std::exchange(m_spareIq, {});
        spare_spectrum = std::exchange(m_spareSpectrum, {});
    }
    try {
        if (config.modulator_type == PLIB_MODULATOR_MULTITONE) {
            _set_multitone_config(config.multitone);
            m_multitone.set_random_seed(config.impairments.seed);
            m_multitone.generate();
            // The spectrum's array is lent to the impairments first (it is filled after).
            lib_memory_t::keep_larger(m_multitoneSpectrum, std::move(spare_spectrum));
            m_impairmentsResult = m_multitone.apply_impairments(config.impairments, &m_multitoneSpectrum);
            r.side = _start_sample_work(m_multitone.get_iq_data(), config);
            lib_fourier_transform_t::calc_spectrum(m_multitone.get_iq_data(), m_multitoneSpectrum, true, 0);
            r.iq = &m_multitone.get_iq_data();
            r.spectrum = &m_multitoneSpectrum;
        } else {
            _set_modulation_config(config);
            m_iqWaveform.give_buffers(std::move(spare_iq), std::move(spare_spectrum));
            m_iqWaveform.generate_samples();
            m_impairmentsResult = m_iqWaveform.impairments_result();
            r.side = _start_sample_work(m_iqWaveform.get_iq_data(), config);
            m_iqWaveform.generate_spectrum();
            r.iq = &m_iqWaveform.get_iq_data();
            r.spectrum = &m_iqWaveform.get_spectrum_data();
        }
    } catch (const std::exception& e) {
        _report_exception(__LINE__, e.what());
    }
    const double rate = config.modulator_type == PLIB_MODULATOR_MULTITONE
                            ? config.multitone.sample_rate
                            : static_cast<double>(config.symbol_rate) * config.oversampling_ratio;
    _start_spectrum_work(r, rate);
    return r;
}

// Waits for the side work. Its results of a computation that failed half way are dropped
// with it.
dp_main_t::extras_t dp_main_t::_finish(result_t& r)
{
    extras_t x;
    x.figures = _side_result(r.side.figures);
    const double obw = _side_result(r.side.occupied_bandwidth);
    lib_design_evm_t evm = _side_result(r.side.evm);
    lib_eye_diagram_t drawn = _side_result(r.side.eye);
    dp_display_data_t samples = _side_result(r.side.display);
    dp_display_data_t spectrum_part = _side_result(r.side.spectrum_display);
    if (r.iq->empty() && r.spectrum->empty())
        return extras_t{};
    if (x.figures.valid) {
        x.figures.occupied_bandwidth_hz = obw;
        x.figures.evm = evm;
        x.figures.eye = std::move(drawn);
        x.figures.impairments = m_impairmentsResult;
        if (r.iq == &m_iqWaveform.get_iq_data())
            x.figures.frame = m_iqWaveform.frame_layout();
        if (r.iq == &m_iqWaveform.get_iq_data())
            x.figures.seam_offset_hz = m_iqWaveform.current().seam_offset_hz();
        // Measured back only when something was applied (a clean design has nothing to find).
        if (m_impairmentsResult.applied && r.iq == &m_iqWaveform.get_iq_data())
            x.figures.fit = lib_impairment_fit_t::of_design(m_iqWaveform.current());
    }
    if (samples.i.size() == static_cast<int>(r.iq->size())) {
        x.display = dp_display_data_t::joined(std::move(samples), std::move(spectrum_part));
        // The one before is what the charts showed until now: once they let go of it, the
        // result after next is written into its arrays.
        m_spareDisplay = std::exchange(m_lastDisplay, x.display);  // shares the frequency axis
    }
    return x;
}

// A side task's result; an empty one when it was not started or failed (reported like a
// failure of the computation itself).
template <class T>
T dp_main_t::_side_result(std::future<T>& task)
{
    if (!task.valid())
        return T{};
    try {
        return task.get();
    } catch (const std::exception& e) {
        _report_exception(__LINE__, e.what());
        return T{};
    }
}

void dp_main_t::give_spare_arrays(lib_iq_data_arr_t iq, lib_iq_data_arr_t spectrum)
{
    std::lock_guard<std::mutex> lock(m_spareMutex);
    m_spareIq = std::move(iq);
    m_spareSpectrum = std::move(spectrum);
}

void dp_main_t::update_waveform(plib_modulation_config_t config)
{
    result_t r = _compute(config);
    const extras_t x = _finish(r);
    // The work beside has done with the library's arrays: they travel to the view model
    // as they are (it shows a result only with its charts' data, which follow at once),
    // and it hands them back at the next update to be computed into: no copy, and no
    // fresh pages from one update to the next.
    dp_waveform_arrays_t arrays;
    *arrays.iq = _take(r.iq);
    *arrays.spectrum = _take(r.spectrum);
    emit sig_waveform_data_ready(arrays);
    emit sig_signal_figures_ready(x.figures);
    if (m_displayEnabled)
        emit sig_display_data_ready(x.display);  // shared arrays: queued without a copy
}

lib_iq_data_arr_t dp_main_t::_take(const lib_iq_data_arr_t* held)
{
    if (held == &m_iqWaveform.get_iq_data())
        return m_iqWaveform.take_iq_data();
    if (held == &m_iqWaveform.get_spectrum_data())
        return m_iqWaveform.take_spectrum_data();
    if (held == &m_multitone.get_iq_data())
        return m_multitone.take_iq_data();
    if (held == &m_multitoneSpectrum)
        return std::move(m_multitoneSpectrum);
    return {};  // the empty result of a failure
}

void dp_main_t::compute_into(const plib_modulation_config_t& config, lib_iq_data_arr_t& iq,
                             lib_iq_data_arr_t& spectrum, lib_signal_figures_t& figures)
{
    result_t r = _compute(config);
    figures = _finish(r).figures;
    // Moved, not copied: the caller gets the library's own arrays (none after a failure).
    iq = _take(r.iq);
    spectrum = _take(r.spectrum);
}
