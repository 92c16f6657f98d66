#pragma once
// Base of every constellation: holds the map from symbol value to point and the rules all
// kinds share: type selection, replacing points from outside (validated, optionally
// normalised), mapping a symbol stream to points and oversampling by zero insertion.
// Derived classes supply their default map and, where needed, their own mapping rules.
// Objects are members of the modulation objects and never deleted through a base pointer.

#include <string>

#include "lib_types.h"

class lib_constellation_base_t {
public:
    explicit lib_constellation_base_t(uint32_t constellation_type);

    // Virtual operations, in slot order.
    virtual bool set_constellation(const lib_iq_data_arr_t& points, bool normalize);
    virtual bool set_constellation(uint32_t symbol, const lib_cplx_t& point, bool normalize);
    virtual bool set_constellation(const lib_constellation_map_t& map, bool normalize);
    virtual void get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out);
    virtual void get_sampled_iq_data(const lib_iq_data_arr_t& points, uint32_t ratio,
                                     lib_iq_data_arr_t& out);
    virtual void clear_constellation();
    virtual bool generate_default_constellation();
    // What get_sampled_iq_data gives, in pieces: check_sampling reports as it does and says
    // whether it gives anything; read_sampled writes its samples [j, j + count) (j + count
    // at most points * ratio). The filter reads block by block, so the oversampled array
    // never exists whole.
    virtual bool check_sampling(uint32_t ratio) const;
    virtual void read_sampled(const lib_iq_data_arr_t& points, uint32_t ratio, size_t j, size_t count,
                              lib_cplx_t* dst) const;

    bool set_constellation_type(uint32_t type);
    bool is_constellation_type_supported(uint32_t type) const;
    uint32_t get_constellation_type() const { return m_constellationType; }
    bool set_gray_code_enable(bool enable);
    bool get_gray_code_enable() const { return m_grayEnable; }
    uint32_t get_symbol_number() const { return m_symbolNumber; }
    uint32_t get_bits_per_symbol() const { return m_bitsPerSymbol; }
    const lib_constellation_map_t& get_constellation_map() const { return m_map; }

    static int check_constellation_map_validity(const lib_constellation_map_t& map);
    static bool normalize(lib_constellation_map_t& map);
    static bool normalize_to_max(lib_constellation_map_t& map);

    // Gray code of x: x XOR (x >> 1).
    static uint32_t gray(uint32_t x) { return x ^ (x >> 1); }

protected:
    void _set_symbol_number(uint32_t number);
    // False, with the report under `where`, for a ratio of 0.
    static bool _check_ratio_positive(uint32_t ratio, const char* where);
    // The base symbol-to-point rule with an optional alternating sign (PR-ASK).
    void _map_symbols_scaled(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out,
                             bool alternate_sign) const;
    // The one-line report of a symbol missing from the map in the phase-based mappers.
    static void _report_missing_symbol_coloured();

    uint32_t m_constellationType;
    uint32_t m_symbolNumber = 2;
    uint32_t m_bitsPerSymbol = 1;
    bool m_grayEnable = false;
    std::vector<uint32_t> m_supportedTypes;
    lib_constellation_map_t m_map;

protected:
    virtual void _update_symbol_number_by_map();
    virtual void _update_symbol_number_by_type();
};
