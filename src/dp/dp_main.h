#pragma once
// The processing worker: a singleton living in its own thread that turns one configuration
// into samples and a spectrum. Reached only through queued connections; every request gets
// exactly one sig_waveform_data_ready, also when the library fails.

#include <QObject>
#include <future>

#include <atomic>
#include <mutex>

#include "dp_display_data.h"
#include "dp_waveform_arrays.h"
#include "plib_meta_types.h"
#include "lib_iq_waveform.h"
#include "lib_modulation_config.h"
#include "lib_multitone.h"
#include "lib_signal_figures.h"
#include "plib_modulation_config.h"

class QThread;

class dp_main_t : public QObject {
    Q_OBJECT
public:
    static dp_main_t* instance();
    // An engine of its own, for a caller that computes in its own thread beside others
    // (the Python module's designs); the program uses instance().
    dp_main_t() = default;
    static QThread* thread_instance();
    static void start_thread();
    // Asks the worker thread to finish and waits for it (shutdown).
    static void stop_thread();

    // The record the multitone generator is given for a user-side one (spacing or band, notch).
    static lib_multitone_config_t multitone_config_of(const plib_multitone_config_t& in)
    {
        return _transfer_multitone_config(in);
    }

    // update_waveform without the signals, for a caller in this thread (the command line):
    // the arrays are moved out of the library objects instead of copied.
    void compute_into(const plib_modulation_config_t& config, lib_iq_data_arr_t& iq, lib_iq_data_arr_t& spectrum,
                      lib_signal_figures_t& figures);

    // Arrays their owner no longer needs (the view model's, when it asks for a new result):
    // the next waveform is computed into their memory. Any thread.
    void give_spare_arrays(lib_iq_data_arr_t iq, lib_iq_data_arr_t spectrum);

    // With a window to feed: each result also brings what its charts draw (off by default,
    // so the command line pays nothing for it).
    void set_display_enabled(bool on) { m_displayEnabled = on; }

public slots:
    void update_waveform(plib_modulation_config_t config);

signals:
    // The worker's own arrays, no copy: sent when the work beside them has finished with
    // them. One receiver takes them over.
    void sig_waveform_data_ready(const dp_waveform_arrays_t& arrays);
    // Sent right after sig_waveform_data_ready with the quality figures of the same samples.
    void sig_signal_figures_ready(const lib_signal_figures_t& figures);
    // Sent last, when display preparation is on, with the charts' data of the same result
    // (also after a failure, then empty): the view model shows a result when it has come.
    void sig_display_data_ready(const dp_display_data_t& display);

private:
    // Work that runs beside the spectrum's transform (on the samples) and after it (on the
    // spectrum).
    struct side_work_t {
        std::future<lib_signal_figures_t> figures;
        std::future<lib_design_evm_t> evm;
        std::future<lib_eye_diagram_t> eye;
        std::future<dp_display_data_t> display;
        std::future<double> occupied_bandwidth;
        std::future<dp_display_data_t> spectrum_display;
    };

    // The arrays just computed (held by the library objects or m_multitoneSpectrum), and
    // the work on them that may still run: they stay until _finish has waited for it.
    struct result_t {
        const lib_iq_data_arr_t* iq;
        const lib_iq_data_arr_t* spectrum;
        side_work_t side;
    };

    // What the side work gives.
    struct extras_t {
        lib_signal_figures_t figures;
        dp_display_data_t display;  // when display preparation is on
    };

    side_work_t _start_sample_work(const lib_iq_data_arr_t& iq, const plib_modulation_config_t& config);
    template <class T>
    static T _side_result(std::future<T>& task);
    void _start_spectrum_work(result_t& r, double sample_rate);
    result_t _compute(const plib_modulation_config_t& config);
    extras_t _finish(result_t& r);
    // Moves out the array `held` points to (one of the library objects' or
    // m_multitoneSpectrum), leaving it empty; nothing for any other pointer.
    lib_iq_data_arr_t _take(const lib_iq_data_arr_t* held);
    void _set_modulation_config(const plib_modulation_config_t& config);
    void _set_multitone_config(const plib_multitone_config_t& config);

    lib_iq_waveform_t m_iqWaveform;
    lib_multitone_t m_multitone;
    lib_iq_data_arr_t m_multitoneSpectrum;
    lib_impairments_result_t m_impairmentsResult;  // of the last result
    std::atomic<bool> m_displayEnabled{false};
    dp_display_data_t m_lastDisplay;
    dp_display_data_t m_spareDisplay;
    std::mutex m_spareMutex;
    lib_iq_data_arr_t m_spareIq;
    lib_iq_data_arr_t m_spareSpectrum;

private:
    friend struct qt_test_access_t;  // the tests' window on these steps
    static bool _transfer_modulation_config(const plib_modulation_config_t& in, lib_modulation_config_t& out);
    static lib_multitone_config_t _transfer_multitone_config(const plib_multitone_config_t& in);
    // The coloured debug block written when a computation throws.
    static void _report_exception(int line, const char* what);
};
