#pragma once
// The single source of truth for every user setting and the last computed waveform.
// Panels change it only through its setters, which clamp values, apply the dependencies
// between settings and mark the design out of date; Update packs the settings into a
// configuration record and posts it to the processing worker.

#include <QObject>
#include <QString>

#include "dp_display_data.h"
#include "dp_waveform_arrays.h"
#include "plib_meta_types.h"
#include "lib_multitone.h"
#include "lib_signal_figures.h"
#include "lib_types.h"
#include "plib_modulation_config.h"
#include "vm_range.h"

class vm_host_t;
class dp_main_t;

class vm_main_t : public QObject {
    Q_OBJECT
public:
    static vm_main_t* instance();
    // A view model of its own (the command line, tests); the program uses instance().
    vm_main_t();
    // Where busy states, file questions and messages go; the console host until a window
    // installs its own. The host must outlive its use here.
    void set_host(vm_host_t* host);
    vm_host_t& host() const { return *m_host; }
    void connect_worker();
    void preset();
    void update();
    plib_modulation_config_t build_config() const;
    // Runs the engine in this thread and stores the result (no waiting box). For use where
    // the worker has no thread of its own: the command line and tests.
    void compute_now();
    // The engine compute_now runs (the shared worker unless set); it must outlive its use.
    void set_engine(dp_main_t* engine) { m_engine = engine; }
    // Computes the design first when a setting changed since the last Update, so that a
    // file or an instrument never gets a header of the new settings over the old samples.
    void make_current();

    const lib_constellation_map_t& get_constellation_map() const;
    QString get_modulation_name() const;

    // File commands (with their dialogs) and the parts that take a path.
    QString build_waveform_header(const QString& file_name) const;
    QByteArray build_waveform_file(const QString& file_name) const;
    // "frequency_hz,level_db" and one row per spectrum line (dB relative to the strongest).
    QByteArray build_spectrum_csv() const;
    // File > Export Spectrum CSV...: asks for a path and writes the table.
    void export_spectrum_csv();
    void export_waveform_data();
    bool export_waveform_data_to(const QString& path);
    // False for samples that are all zero or not all finite.
    bool has_signal() const;
    // Applies a waveform file's header; false (the reason in *problem) when a field cannot be
    // read. What was not taken as written goes to *notes.
    bool import_waveform_file(const QString& path, QString* problem = nullptr, QStringList* notes = nullptr);
    void save_app_state();
    bool save_app_state_to(const QString& path);
    void recall_app_state();
    // False when the file was refused (the settings are unchanged); message gets what the
    // host was shown: why it was refused, or which settings the file lacked.
    bool recall_app_state_from(const QString& path, QString* message = nullptr);
    static bool is_waveform_suffix(const QString& path);
    double get_sample_rate() const;
    void set_blink(bool state);
    void update_ui();

    void set_data_source_type(int type);
    void set_custom_bits(const QString& bits);
    void set_symbol_length(uint32_t length);
    void set_symbol_rate(uint64_t rate);
    void set_modulation_type(int family);
    void set_apsk_qam_modulation(int type);
    void set_gray_enable(bool enable);
    void set_mfsk_modulation(int type);
    void set_fsk_deviation(double deviation);
    void set_multitone_mode(bool mode);
    void set_multitone_sample_rate(double rate);
    void set_multitone_freq_spacing(double spacing);
    void set_multitone_start_freq(double freq);
    void set_multitone_stop_freq(double freq);
    void set_multitone_number(uint32_t number);
    void set_multitone_single_side(bool single);
    void set_multitone_notch_enable(bool enable);
    void set_multitone_notch_start_freq(double freq);
    void set_multitone_notch_stop_freq(double freq);
    // 0 random, 1 zero, 2 Newman, 3 low crest; others refused.
    void set_multitone_phase(int plan);
    // Why a phase-noise profile text is not taken; empty when it is.
    static QString phase_noise_profile_error(const QString& profile);
    // Where the multitone settings put their tones (period, line spacing, merged and moved
    // tones), worked out without generating.
    lib_multitone_t::placement_t multitone_placement() const;
    void set_custom_constellation(const lib_constellation_map_t& map);
    void set_custom_constellation_name(const QString& name);
    void set_show_constellation_symbol(bool show);
    void set_filter_type(int type);
    void set_filter_alpha(double alpha);
    void set_filter_length(uint32_t length);
    void set_oversampling(uint32_t ratio);
    void set_impairments_enable(bool enable);
    void set_noise_enable(bool enable);
    void set_noise_reference(int reference);  // 0 SNR, 1 Es/N0, 2 Eb/N0
    void set_noise_level(double db);
    void set_iq_gain_imbalance(double db);
    void set_iq_quadrature_skew(double degrees);
    void set_i_offset(double percent);
    void set_q_offset(double percent);
    void set_frequency_offset(double hz);
    void set_phase_noise_enable(bool enable);
    // Refused (the panel shows the old text again) unless it parses as a profile.
    void set_phase_noise_profile(const QString& profile);
    void set_random_seed(uint64_t seed);
    void set_crest_reduction_enable(bool enable);
    // Refused outside 0 to 20 dB (peak power over mean power).
    void set_crest_target(double db);
    // No crest-factor reduction, target 6 dB, as before it existed.
    void reset_crest();
    // Whether the files must carry the crest keys: the reduction on for a family with symbols.
    bool crest_in_files() const;
    // Impairments off and the seed from the clock, as before they existed.
    void reset_impairments();
    // What the design's impairments are: the record the engine gets (design fields unset).
    lib_impairments_config_t build_impairments() const;
    // True when the design draws random numbers (a PRBS start, random tone phases, noise or
    // phase noise): only then does the seed matter.
    bool draws_random() const;
    // Whether the files must carry the impairment keys: an impairment on or a seed set.
    bool impairments_in_files() const;
    // Time structure (vm_main_frame.cpp). A text setting is refused (the panel shows the old
    // text) unless it reads; frame_text_error says why, naming the field and the value.
    void set_frame_enable(bool enable);
    void set_frame_fields(const QString& text);
    void set_frame_count(uint32_t frames);
    void set_frame_slots(const QString& text);
    void set_burst_ramp(double ramp);
    void set_burst_ramp_unit(const QString& unit);
    void set_burst_shape(const QString& shape);
    void set_burst_bt(double bt);
    void set_burst_placement(const QString& placement);
    void set_burst_guard(double guard);
    void set_burst_guard_unit(const QString& unit);
    void set_burst_off_level(const QString& level);
    void set_burst_level(double db);
    void set_burst_tails(const QString& tails);
    void set_marker(int channel, const QString& text);
    void set_center_frequency(double hz);
    void set_marker1(const QString& text) { set_marker(0, text); }
    void set_marker2(const QString& text) { set_marker(1, text); }
    void set_marker3(const QString& text) { set_marker(2, text); }
    void set_marker4(const QString& text) { set_marker(3, text); }
    const QString& marker_text(int channel) const;
    static QString frame_text_error(const QString& key, const QString& text);
    // No time structure: a continuous loop, as before it existed.
    void reset_time_structure();
    // The engine's record of the time structure (bit files read); false with the reason.
    bool frame_config(lib_frame_config_t& out, QString& reason) const;
    // Why the time structure does not fit this design; empty when it does or is off.
    QString frame_error() const;

    // The frequency offset the engine will apply: on the grid of fs / samples.
    double applied_frequency_offset() const;

    bool m_blinkState = false;
    // Unsaved changes: the design differs from the one last preset, saved or recalled.
    bool is_modified() const { return m_revision != m_cleanRevision; }
    // The file the design was last saved to or recalled from (empty for none).
    const QString& current_file() const { return m_currentFile; }
    // The design as it is counts as saved (in path, or as the preset when empty).
    void mark_clean(const QString& path);
    // The design counts as changed whatever it holds (a restored session is saved nowhere).
    void mark_modified();
    // True when nothing unsaved would be lost: unmodified, or the host was asked and the
    // changes were saved or are to be discarded; false when that was cancelled.
    bool confirm_discard(const QString& action);
    bool m_workerConnected = false;
    uint64_t m_updatesRequested = 0;  // through the worker
    uint64_t m_resultsShown = 0;
    lib_iq_data_arr_t m_iqData;
    lib_iq_data_arr_t m_spectrumData;
    // Quality figures of m_iqData (invalid until a waveform exists).
    lib_signal_figures_t m_signalFigures;
    // What the charts draw of m_iqData and m_spectrumData, when the worker prepared it
    // (empty after the command line's computation or a recalled waveform file).
    dp_display_data_t m_display;
    int m_selectedDataSourceType = 0;
    vm_range_t<uint32_t> m_symbolLength{100, 100000, 100, true};
    vm_range_t<uint64_t> m_symbolRate{250, 4000000000ULL, 250, true};
    QString m_customBits;
    uint32_t m_bitsPerSymbol = 0;
    int m_modulationType = 0;
    int m_selectedApskQamModulation = 0;
    bool m_grayEnable = false;
    int m_selectedMfskModulation = 24;
    vm_range_t<double> m_fskDeviation{0, 400, 400, true};
    lib_constellation_map_t m_fskDevTable;
    bool m_multitoneMode = false;
    vm_range_t<double> m_multitoneSampleRate{500, 4e9, 500, true};
    vm_range_t<double> m_multitoneFreqSpacing{0, 0, 0, true};
    vm_range_t<double> m_multitoneStartFreq{0, 0, 0, true};
    vm_range_t<double> m_multitoneStopFreq{0, 0, 0, true};
    vm_range_t<uint32_t> m_multitoneNumber{1, 10000, 2, true};
    bool m_multitoneSingleSide = false;
    bool m_multitoneNotchEnable = false;
    vm_range_t<double> m_multitoneNotchStartFreq{0, 1e200, 0, true};
    vm_range_t<double> m_multitoneNotchStopFreq{0, 1e200, 0, true};
    int m_multitonePhase = 0;
    lib_constellation_map_t m_constellationMap;
    lib_constellation_map_t m_customConstellationData;
    QString m_customConstellationName = "NewCustom";
    bool m_showConstellationSymbol = false;
    int m_filterType = 0;
    vm_range_t<double> m_filterAlpha{0.01, 1.0, 0.01, true};
    vm_range_t<uint32_t> m_filterLength{1, 512, 1, true};
    vm_range_t<uint32_t> m_oversampling{2, 32, 2, true};
    bool m_impairmentsEnable = false;
    bool m_noiseEnable = false;
    int m_noiseReference = 0;
    vm_range_t<double> m_noiseLevel{-50, 200, 30, true};
    vm_range_t<double> m_iqGainImbalance{-10, 10, 0, true};
    vm_range_t<double> m_iqQuadratureSkew{-45, 45, 0, true};
    vm_range_t<double> m_iOffset{-100, 100, 0, true};
    vm_range_t<double> m_qOffset{-100, 100, 0, true};
    vm_range_t<double> m_frequencyOffset{-500000, 500000, 0, true};  // within half the sample rate
    bool m_phaseNoiseEnable = false;
    QString m_phaseNoiseProfile = "1000:-80;10000:-90;100000:-110;1000000:-130";
    uint64_t m_randomSeed = 0;  // 0: from the clock
    // The seed the last computation drew from (the set one, or the clock's when that is 0);
    // 0 when the design draws no random numbers.
    uint64_t m_seedUsed = 0;
    bool m_crestReductionEnable = false;
    vm_range_t<double> m_crestTarget{0, 20, 6, true};
    bool m_frameEnable = false;
    QString m_frameFields;  // empty: the design's symbols as one field
    vm_range_t<uint32_t> m_frameCount{1, 65536, 1, true};
    QString m_frameSlots = "on";
    vm_range_t<double> m_burstRamp{0, 1e9, 0, true};
    QString m_burstRampUnit = "symbols";
    QString m_burstShape = "sin2";
    vm_range_t<double> m_burstBt{0.3, 3.0, 0.5, true};
    QString m_burstPlacement = "outside";
    vm_range_t<double> m_burstGuard{0, 1e12, 0, true};
    QString m_burstGuardUnit = "symbols";
    QString m_burstOffLevel = "zero";
    vm_range_t<double> m_burstLevel{-60, 0, 0, true};
    QString m_burstTails = "cut";
    QString m_marker1, m_marker2, m_marker3, m_marker4;
    // Where the waveform goes at RF, for the recordings' metadata only (0: not said).
    vm_range_t<double> m_centerFrequency{0, 1e12, 0, true};

signals:
    void sig_update_ui();
    void sig_update_constellation();
    void sig_update_waveform_data();
    void sig_update_fsk_dev_table_data();
    void sig_blink(bool state);
    // The design was changed, saved or recalled: the title shows the file and a modified mark.
    void sig_document_changed();
    // A setting took a new value (emitted once per change, before sig_update_ui).
    void sig_setting_changed();
    // A rule set a setting other than it was: "Oversampling lowered to 8: symbol rate ×
    // oversampling is at most 8 GS/s".
    void sig_adjusted(const QString& text);
    // A state or waveform file was saved or recalled (for the recent files).
    void sig_file_used(const QString& path);
    void sig_start_calc_and_update_waveform(const plib_modulation_config_t& config);

public slots:

private:
    dp_main_t* m_engine = nullptr;
    vm_host_t* m_host;
    // Once connected to the worker, the charts' arrays follow each result's samples and
    // spectrum; the result is shown when they have come. The sizes are those of the arrays
    // that came (an update() meanwhile hands the arrays themselves to the worker).
    bool m_displayFollows = false;
    bool m_awaitingDisplay = false;
    size_t m_awaitedSamples = 0;
    size_t m_awaitedBins = 0;

    void _show_result(dp_display_data_t display);

    void _mark_change();
    uint64_t m_revision = 0;       // counts every change of a setting
    uint64_t m_cleanRevision = 0;  // the revision last saved, recalled or preset
    QString m_currentFile;
    // Stores a plain setting: false (and nothing else) for an unchanged value.
    template <typename T>
    bool _store_plain(T& field, T value);
    // Stores a clamped value: nothing for an unchanged value; false and only a panel refresh
    // when the clamped value would not change.
    template <typename T>
    bool _store(vm_range_t<T>& range, T value);
    bool _impairments_draw() const;
    void _draw_seed(plib_modulation_config_t& config);
    bool _is_oqpsk() const;
    bool _is_msk_selected() const;
    bool _half_sine_allowed() const;
    // Raised Cosine, Root Cosine and Gaussian take an alpha and a length.
    bool _filter_uses_alpha() const;
    void _refuse();

    void _rule_fsk_deviation_range();
    void _rule_filter_alpha_range();
    void _rule_filter_length_range();
    // The sample-rate limit, applied after both settings whatever order they came in: the
    // symbol rate keeps its value within its own limits, the oversampling yields; a value a
    // rule changed is named through sig_adjusted.
    void _rule_sample_rate();
    plib_multitone_config_t _multitone_config() const;
    void _rule_multitone_ranges();
    void _rule_notch_start_range();
    void _rule_notch_stop_range();
    void _rule_bits_per_symbol();
    void _rebuild_fsk_dev_table();
    void _rebuild_constellation_map();
    void _rule_msk_filter();
    void _rule_frequency_offset_range();
    // False (after telling the user why) when a file to recall is unreadable or not what
    // its name says; the settings then stay as they are.
    bool _check_recall_file(const QString& path, QString& problem);
    bool _recall(const QString& path, QString& message);
    void _rule_half_sine_allowed();
    void _rule_oqpsk_even_oversampling();
    void _rules_after_oversampling();
    void _store_filter_type(int type);
    void _store_frame_text(QString& field, const char* key, const QString& text);

private:
    friend struct qt_test_access_t;  // the tests' window on these steps
    void _update_waveform_data(const dp_waveform_arrays_t& arrays);
    void _update_signal_figures(const lib_signal_figures_t& figures);
    void _update_display_data(const dp_display_data_t& display);
};
