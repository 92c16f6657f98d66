#pragma once
// Multitone generator: one unit line of random phase per tone on the nearest bin of an
// inverse FFT (8 192 to 65 536 points), so every tone is exactly periodic in the output,
// which is scaled so that its largest |I| or |Q| is 1.

#include <utility>

#include "lib_impairments_config.h"
#include "lib_multitone_config.h"
#include "lib_types.h"

class lib_multitone_t {
public:
    bool set_sample_rate(double fs);
    bool set_start_freq(double f);
    bool set_stop_freq(double f);
    bool set_tone_number(uint32_t n);
    bool set_single_side(bool single);
    bool set_notch_enable(bool enable);
    bool set_freq_list(const std::vector<double>& list);
    bool set_config(const lib_multitone_config_t& config);
    // 0: tone phases from the clock; otherwise drawn from this seed.
    void set_random_seed(uint64_t seed) { m_randomSeed = seed; }
    // lib_multitone_phase_t::plan_t; RANDOM (the default) draws the phases as before.
    void set_phase_plan(int plan) { m_phasePlan = plan; }
    void generate();
    const lib_iq_data_arr_t& get_iq_data() const { return m_output; }
    lib_iq_data_arr_t take_iq_data() { return std::move(m_output); }
    // Impairs the output (SNR reference only: there are no symbols) and scales it to a
    // largest |I| or |Q| of 1 again.
    // `work` is lent to the stage (see lib_impairments_t::apply).
    lib_impairments_result_t apply_impairments(const lib_impairments_config_t& c, lib_iq_data_arr_t* work = nullptr);

    // Where the tones of these settings land: the period's length and line spacing, how
    // many distinct lines they make (tones closer than a line share one), and how far the
    // farthest was moved onto its line.
    struct placement_t {
        size_t points = 0;
        double bin_hz = 0.0;
        size_t tones = 0;
        size_t lines = 0;
        double most_moved_hz = 0.0;
        double lowest_hz = 0.0;
        double highest_hz = 0.0;
    };
    placement_t placement() const;

    double sample_rate() const { return m_sampleRate; }
    double start_freq() const { return m_startFreq; }
    double stop_freq() const { return m_stopFreq; }
    uint32_t tone_number() const { return m_toneNumber; }

private:
    void _clamp_params();
    std::vector<double> _tone_grid() const;

    uint64_t m_randomSeed = 0;
    int m_phasePlan = 0;
    double m_sampleRate = 2000000.0;
    double m_startFreq = 0.0;
    double m_stopFreq = 1000000.0;
    uint32_t m_toneNumber = 2;
    bool m_singleSide = false;
    bool m_notchEnable = false;
    std::vector<double> m_toneFreqArr;
    lib_iq_data_arr_t m_output;

private:
    friend struct lib_test_access_t;  // the tests' window on these steps
    std::vector<double> _get_tone_freqs() const;
    size_t _calc_ifft_len() const;
    double _calc_half_spacing() const;
    bool _check_freq_list(const std::vector<double>& list) const;
};
