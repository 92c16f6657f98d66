#pragma once
// First stage of every modulation: owns the payload bits (PN, PRBS or caller-supplied)
// and packs them, most significant bit first, into the stream of symbol values. The bit
// array is read as an endless cycle when the symbols need more bits than it holds.

#include "lib_types.h"

class lib_symbol_data_t {
public:
    static constexpr size_t MAX_PN_BITS = 16384;

    bool set_data_source_type(int32_t code);
    int32_t get_data_source_type() const { return m_dataSourceType; }
    // 0: PRBS start states from the clock; otherwise drawn from this seed.
    void set_random_seed(uint64_t seed) { m_randomSeed = seed; }
    bool set_symbol_length(uint32_t length);
    uint32_t get_symbol_length() const { return m_symbolLength; }
    bool set_bits_per_symbol(uint32_t bits);
    uint32_t get_bits_per_symbol() const { return m_bitsPerSymbol; }
    bool set_bit_arr(const lib_bit_arr_t& bits);
    const lib_bit_arr_t& get_bit_arr() const { return m_bitArr; }
    void generate_symbol_arr();
    const lib_symbol_arr_t& get_symbol_arr() const { return m_symbolArr; }

    // PN generator (Galois register with fixed seed and mask); codes 0..3 give PN7..PN23.
    static void generate_pn_data(lib_bit_arr_t& bits, int32_t code);

private:
    void _generate_bit_arr();
    void _generate_symbol_arr_by_bit_arr();

    int32_t m_dataSourceType = 1;
    uint64_t m_randomSeed = 0;
    uint32_t m_symbolLength = 512;
    uint32_t m_bitsPerSymbol = 4;
    lib_bit_arr_t m_bitArr;
    lib_symbol_arr_t m_symbolArr;

private:
    friend struct lib_test_access_t;  // the tests' window on these steps
    static void _generate_pn_sequence(uint32_t order, lib_bit_arr_t& bits);
    static void _get_pn_default_seed_mask(uint32_t order, uint32_t& seed, uint32_t& mask);
};
