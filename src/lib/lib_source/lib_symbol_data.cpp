#include "lib_symbol_data.h"

#include <cmath>

#include "lib_prbs_code.h"
#include "plib_type_table.h"
#include "lib_report.h"

namespace {
constexpr int32_t BIT_ARRAY_CODE = LIB_DATA_SOURCE_BIT_ARRAY;
}

bool lib_symbol_data_t::set_data_source_type(int32_t code)
{
    m_dataSourceType = code;
    return true;
}

bool lib_symbol_data_t::set_symbol_length(uint32_t length)
{
    m_symbolLength = length;
    return true;
}

bool lib_symbol_data_t::set_bits_per_symbol(uint32_t bits)
{
    m_bitsPerSymbol = bits;
    return true;
}

bool lib_symbol_data_t::set_bit_arr(const lib_bit_arr_t& bits)
{
    if (m_dataSourceType == BIT_ARRAY_CODE && bits.empty())
        lib_report_t::line("lib_symbol_data_t::set_bit_arr", "Warning! Empty Custom Bit Data!");
    m_bitArr = bits;
    return true;
}

void lib_symbol_data_t::generate_symbol_arr()
{
    if (m_dataSourceType != BIT_ARRAY_CODE)
        _generate_bit_arr();
    _generate_symbol_arr_by_bit_arr();
}

void lib_symbol_data_t::_generate_bit_arr()
{
    m_bitArr.clear();
    const plib_library_source_row_t* row = plib_type_table_t::library_source(m_dataSourceType);
    if (row != nullptr && row->generator == plib_bit_generator_t::PN)
        generate_pn_data(m_bitArr, m_dataSourceType);
    else if (row != nullptr && row->generator == plib_bit_generator_t::PRBS)
        lib_prbs_code_t::generate_prbs_data(m_bitArr, m_dataSourceType, m_randomSeed);
    if (m_bitArr.empty())
        lib_report_t::line("lib_symbol_data_t::_generate_bit_arr", "Empty Bit Data!");
}

void lib_symbol_data_t::_generate_symbol_arr_by_bit_arr()
{
    m_symbolArr.clear();
    const size_t n = m_bitArr.size();
    if (n == 0) {
        lib_report_t::line("lib_symbol_data_t::_generate_symbol_arr_by_bit_arr",
                           "Empty Bit Data For Symbolization!");
        return;
    }
    m_symbolArr.reserve(m_symbolLength);
    size_t p = 0;
    for (uint32_t i = 0; i < m_symbolLength; ++i) {
        uint32_t s = 0;
        for (uint32_t b = 0; b < m_bitsPerSymbol; ++b) {
            s = 2 * s + m_bitArr[p];
            p = p + 1 == n ? 0 : p + 1;
        }
        m_symbolArr.push_back(s);
    }
}

void lib_symbol_data_t::generate_pn_data(lib_bit_arr_t& bits, int32_t code)
{
    bits.clear();
    const plib_library_source_row_t* row = plib_type_table_t::library_source(code);
    if (row != nullptr && row->generator == plib_bit_generator_t::PN)
        _generate_pn_sequence(row->order, bits);
}

void lib_symbol_data_t::_get_pn_default_seed_mask(uint32_t order, uint32_t& seed, uint32_t& mask)
{
    uint32_t tap = 0;
    switch (order) {
    case 7: tap = 6; break;
    case 9: tap = 5; break;
    case 15: tap = 14; break;
    case 23: tap = 18; break;
    default:
        lib_report_t::line("lib_symbol_data_t::_get_pn_default_seed_mask",
                           "Illegal PN code bitNum : " + std::to_string(order));
        seed = 0;
        mask = 0;
        return;
    }
    seed = static_cast<uint32_t>(std::pow(2.0, static_cast<double>(tap)) - 1.0);
    mask = (1u << (order - 1)) | (1u << (tap - 1));
}

// The PN register in Galois form, shifting right: the output bit is bit 0 of the state;
// after the shift, an output of 1 XORs the mask (bits order-1 and tap-1) back in. The seed
// is tap ones. The output then obeys b[n] = b[n-tap] XOR b[n-order], the usual test-pattern
// trinomials x^7+x^6+1 (PN7), x^9+x^5+1 (PN9: b[n] = b[n-5] XOR b[n-9]), x^15+x^14+1 (PN15)
// and x^23+x^18+1 (PN23). A test checks the recurrence for every order.
void lib_symbol_data_t::_generate_pn_sequence(uint32_t order, lib_bit_arr_t& bits)
{
    // 1 << 32 would be undefined; orders that large are capped by MAX_PN_BITS anyway.
    const uint32_t period = order >= 32 ? 0xFFFFFFFFu : (1u << order) - 1u;
    const size_t count = period < MAX_PN_BITS ? period : MAX_PN_BITS;
    uint32_t seed = 0, mask = 0;
    _get_pn_default_seed_mask(order, seed, mask);
    bits.clear();
    if (count == 0)
        return;
    uint32_t state = seed;
    do {
        const uint32_t b = state & 1u;
        bits.push_back(static_cast<uint8_t>(b));
        state >>= 1;
        if (b)
            state ^= mask;
    } while (state != seed && bits.size() < count);
}
