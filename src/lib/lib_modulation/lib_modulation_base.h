#pragma once
// One modulation family: turns a library configuration into the final sample array.
// Owns the bit/symbol source, the family's constellation objects (one current), the
// pulse-shaping filter and the output, and decides which settings go together.
// Working arrays are members so that their memory is reused between waveforms.

#include <utility>
#include <vector>

#include "lib_constellation_base.h"
#include "lib_filter.h"
#include "lib_frame_config.h"
#include "lib_impairments_config.h"
#include "lib_memory.h"
#include "lib_modulation_config.h"
#include "lib_symbol_data.h"

class lib_modulation_base_t {
public:
    explicit lib_modulation_base_t(int32_t modulator_type);
    lib_modulation_base_t(const lib_modulation_base_t&) = delete;
    lib_modulation_base_t& operator=(const lib_modulation_base_t&) = delete;

    // Virtual operations, in slot order.
    virtual bool set_constellation_type(int32_t type);
    virtual bool set_gray_code_enable(bool enable);
    virtual bool set_filter_type(int32_t type);
    virtual bool set_oversampling_ratio(uint32_t ratio);
    virtual void generate();
    // The constant frequency offset (Hz) the last waveform was given so that its phase closes
    // over the loop; 0 for families that need none.
    virtual double seam_offset_hz() const { return 0.0; }

    // The loop of a time structure in place of generate(): false with the reason when the
    // structure does not fit the design (nothing generated then).
    bool generate_framed(const lib_frame_config_t& frame, lib_frame_layout_t& layout, std::string& reason);

    // Applies every step of the configuration, even after one failed; true when all succeeded.
    bool set_modulation_config(const lib_modulation_config_t& config);

    int32_t get_modulator_type() const { return m_modulatorType; }
    bool set_data_source_type(int32_t code) { return m_symbolData.set_data_source_type(code); }
    int32_t get_data_source_type() const { return m_symbolData.get_data_source_type(); }
    bool set_symbol_length(uint32_t length) { return m_symbolData.set_symbol_length(length); }
    uint32_t get_symbol_length() const { return m_symbolData.get_symbol_length(); }
    bool set_bit_arr(const lib_bit_arr_t& bits) { return m_symbolData.set_bit_arr(bits); }
    const lib_bit_arr_t& get_bit_arr() const { return m_symbolData.get_bit_arr(); }
    const lib_symbol_arr_t& get_symbol_arr() const { return m_symbolData.get_symbol_arr(); }
    bool set_symbol_rate(uint32_t rate);
    uint32_t get_symbol_rate() const { return m_symbolRate; }
    bool set_fsk_deviation(double deviation);
    double get_fsk_deviation() const { return m_fskDeviation; }
    int get_filter_type() const { return m_filter.get_filter_type(); }
    bool set_filter_length(uint32_t length) { return m_filter.set_filter_length(length); }
    uint32_t get_filter_length() const { return m_filter.get_filter_length(); }
    bool set_filter_alpha(double alpha) { return m_filter.set_filter_alpha(alpha); }
    double get_filter_alpha() const { return m_filter.get_filter_alpha(); }
    uint32_t get_oversampling_ratio() const { return m_oversamplingRatio; }
    uint32_t get_constellation_type() const;
    bool get_gray_code_enable() const;
    uint32_t get_bits_per_symbol() const;
    bool set_custom_constellation(const lib_constellation_map_t& map);
    const lib_constellation_map_t& get_constellation_map() const;
    const lib_iq_data_arr_t& get_iq_data() const { return m_iqData; }
    lib_iq_data_arr_t take_iq_data() { return std::move(m_iqData); }
    // An array whose memory the next generate() fills (kept when it holds more).
    void give_iq_buffer(lib_iq_data_arr_t buffer) { lib_memory_t::keep_larger(m_iqData, std::move(buffer)); }
    // Impairs the generated samples (and reduces their crest factor when asked) and scales
    // them to full scale again. Every impairment is relative to the samples' own power, so
    // this equals impairing before the scaling.
    // `work` is lent to the stage (see lib_impairments_t::apply).
    lib_impairments_result_t apply_impairments(const lib_impairments_config_t& c, lib_iq_data_arr_t* work = nullptr);
    const lib_real_arr_t& get_filter_data() const { return m_filter.get_filter_data(); }

protected:
    bool _check_constellation_inst() const;
    // Makes the first of `objects` that supports the type current (carrying the Gray flag).
    void _switch_constellation(const std::vector<lib_constellation_base_t*>& objects, int32_t type);
    // Selects the type on the current object and takes its bits per symbol.
    bool _select_type_on_current(int32_t type);
    // Symbols, points, oversampling and cyclic filtering into `filtered`.
    void _generate_filtered(lib_iq_data_arr_t& filtered);
    void _scale_iq_data();
    // (1 + alpha) times the symbol rate for the cosine filters; 0 for the others.
    double _nominal_band_hz() const;

    int32_t m_modulatorType;
    uint32_t m_oversamplingRatio = 2;
    uint32_t m_symbolRate = 5000;
    double m_fskDeviation = 100.0;
    lib_symbol_data_t m_symbolData;
    lib_constellation_base_t* m_constellation = nullptr;
    lib_filter_t m_filter;
    lib_iq_data_arr_t m_iqData;
    lib_iq_data_arr_t m_points;   // reused between waveforms

protected:
    virtual void _set_constellation_inst() = 0;
    // What a family changes in how its structured loop is made (the tones' path).
    virtual void _frame_design(struct lib_frame_design_t& d);
};
