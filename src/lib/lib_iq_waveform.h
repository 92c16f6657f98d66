#pragma once
// Entry point of the worker into the signal library for every modulation except Multitone:
// selects one of the three modulation objects, configures it, generates the samples and
// their display spectrum.

#include <memory>
#include <string>

#include "lib_modulation_apsk_qam.h"
#include "lib_modulation_config.h"
#include "lib_modulation_custom.h"
#include "lib_modulation_fsk.h"

class lib_iq_waveform_t {
public:
    lib_iq_waveform_t();
    lib_iq_waveform_t(const lib_iq_waveform_t&) = delete;
    lib_iq_waveform_t& operator=(const lib_iq_waveform_t&) = delete;

    bool set_modulation_config(const lib_modulation_config_t& config);
    bool set_modulation_type(int32_t type);
    // Returns the number of spectrum points.
    unsigned generate();
    // generate() in its two steps: the samples, then their spectrum (the caller may start
    // on the samples in between). The spectrum array serves the impairments as working
    // memory in the first step: its contents mean nothing until the second.
    void generate_samples();
    unsigned generate_spectrum();
    // The output of the object that generated last (held there, not copied: the largest
    // waveform is 51 MB).
    const lib_iq_data_arr_t& get_iq_data() const { return m_generated->get_iq_data(); }
    const lib_iq_data_arr_t& get_spectrum_data() const { return m_spectrumData; }
    const lib_modulation_base_t& current() const { return *m_current; }
    // What the impairments of the last generation applied (all zero when they were off).
    const lib_impairments_result_t& impairments_result() const { return m_impairmentsResult; }
    // The time structure of the last generation (null when it had none), and why it failed.
    std::shared_ptr<const lib_frame_layout_t> frame_layout() const { return m_frameLayout; }
    const std::string& frame_error() const { return m_frameError; }
    // The arrays themselves, leaving this object empty until it generates again.
    lib_iq_data_arr_t take_iq_data() { return m_generated->take_iq_data(); }
    lib_iq_data_arr_t take_spectrum_data() { return std::move(m_spectrumData); }
    // Arrays no longer needed elsewhere: the next generate() writes the samples and the
    // spectrum into their memory, whose pages exist already (no first touch).
    void give_buffers(lib_iq_data_arr_t iq, lib_iq_data_arr_t spectrum);

private:
    void _copy_modulation_config(lib_modulation_base_t* target);

    lib_modulation_apsk_qam_t m_apskQam;
    lib_modulation_fsk_t m_fsk;
    lib_modulation_custom_t m_custom;
    lib_modulation_base_t* m_current;
    lib_modulation_base_t* m_generated;
    lib_iq_data_arr_t m_spectrumData;
    lib_impairments_config_t m_impairments;
    lib_impairments_result_t m_impairmentsResult;
    lib_frame_config_t m_frame;
    std::shared_ptr<lib_frame_layout_t> m_frameLayout;  // reused once no one else holds it
    std::string m_frameError;
};
