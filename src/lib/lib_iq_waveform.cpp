/*
 * Routes configuration, generation and buffers to one of three modulation objects. m_current is
 * the object being configured and m_generated the one whose samples are read; they differ after a
 * type switch until generate_samples() joins them again. The spectrum step must follow the sample
 * step, because it reads the finished samples and fills an array that the impairments have just
 * used as working memory.
 */
#include "lib_iq_waveform.h"

#include "lib_fourier_transform.h"
#include "lib_memory.h"
#include "lib_report.h"
#include "plib_types.h"

// Both pointers aim at members of this same object, so a memberwise copy would point into its
// source.
lib_iq_waveform_t::lib_iq_waveform_t() : m_current(&m_apskQam), m_generated(&m_apskQam) {}

bool lib_iq_waveform_t::set_modulation_type(int32_t type)
{
    if (m_current->get_modulator_type() == type)
        return true;
    for (lib_modulation_base_t* candidate :
         {static_cast<lib_modulation_base_t*>(&m_apskQam), static_cast<lib_modulation_base_t*>(&m_fsk),
          static_cast<lib_modulation_base_t*>(&m_custom)}) {
        if (candidate->get_modulator_type() == type) {
            // Must run before m_current moves: the copy reads from m_current, and afterwards it
            // would copy the candidate onto itself.
            _copy_modulation_config(candidate);
            m_current = candidate;
            return true;
        }
    }
    lib_report_t::line("lib_iq_waveform_t::set_modulation_type", "Illegal Modulation Type!");
    return false;
}

void lib_iq_waveform_t::_copy_modulation_config(lib_modulation_base_t* target)
{
    if (target == nullptr) {
        lib_report_t::line("lib_iq_waveform_t::_copy_modulation_config", "Null pointer dereference!");
        return;
    }
    target->set_data_source_type(m_current->get_data_source_type());
    target->set_symbol_length(m_current->get_symbol_length());
    target->set_symbol_rate(m_current->get_symbol_rate());
    if (m_current->get_data_source_type() == LIB_DATA_SOURCE_BIT_ARRAY)
        target->set_bit_arr(m_current->get_bit_arr());
    target->set_gray_code_enable(m_current->get_gray_code_enable());
    target->set_filter_type(m_current->get_filter_type());
    target->set_filter_length(m_current->get_filter_length());
    target->set_filter_alpha(m_current->get_filter_alpha());
    target->set_oversampling_ratio(m_current->get_oversampling_ratio());
}

bool lib_iq_waveform_t::set_modulation_config(const lib_modulation_config_t& config)
{
    // An unknown type returns here with the impairments and the frame still unchanged.
    if (!set_modulation_type(config.modulator_type))
        return false;
    m_impairments = config.impairments;
    m_frame = config.frame;
    return m_current->set_modulation_config(config);
}

unsigned lib_iq_waveform_t::generate()
{
    generate_samples();
    return generate_spectrum();
}

void lib_iq_waveform_t::generate_samples()
{
    m_frameError.clear();
    if (m_frame.enable) {
        // The last layout's arrays are written over unless a result still shows it.
        std::shared_ptr<lib_frame_layout_t> layout = m_frameLayout.use_count() == 1
            ? std::move(m_frameLayout)
            : std::make_shared<lib_frame_layout_t>();
        // Gives up a layout that a result still holds, so that frame_layout() is null after a
        // failed or unframed generation.
        m_frameLayout.reset();
        if (m_current->generate_framed(m_frame, *layout, m_frameError))
            m_frameLayout = std::move(layout);
        else
            lib_report_t::line("lib_iq_waveform_t::generate_samples", m_frameError);
    } else {
        m_frameLayout.reset();
        m_current->generate();
    }
    // Set even when framing failed, so get_iq_data() follows the object tried last.
    m_generated = m_current;
    // The spectrum's array is lent to the impairments: it is filled after them.
    m_impairmentsResult = m_current->apply_impairments(m_impairments, &m_spectrumData);
}

void lib_iq_waveform_t::give_buffers(lib_iq_data_arr_t iq, lib_iq_data_arr_t spectrum)
{
    // Goes to the object that generates next, which after a type switch is not the one last read.
    m_current->give_iq_buffer(std::move(iq));
    lib_memory_t::keep_larger(m_spectrumData, std::move(spectrum));
}

unsigned lib_iq_waveform_t::generate_spectrum()
{
    lib_fourier_transform_t::calc_spectrum(get_iq_data(), m_spectrumData, true, 0);
    return static_cast<unsigned>(m_spectrumData.size());
}
