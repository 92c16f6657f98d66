/*
 * Steps a shift register whose order and tap follow the source, with 9 and 5 for sources not
 * listed; next() shifts the feedback bit in and returns that same bit.
 */
#include "lib_pn_stream.h"

lib_pn_stream_t::lib_pn_stream_t(lib_bit_source_t source)
{
    switch (source) {
    case lib_bit_source_t::PN7: m_order = 7, m_tap = 6; break;
    case lib_bit_source_t::PN15: m_order = 15, m_tap = 14; break;
    case lib_bit_source_t::PN23: m_order = 23, m_tap = 18; break;
    case lib_bit_source_t::PRBS31: m_order = 31, m_tap = 28; break;
    default: m_order = 9, m_tap = 5; break;
    }
    restart();
}

void lib_pn_stream_t::restart()
{
    // An all-zero register would give zeros forever.
    m_state = (m_order == 32 ? 0u : (1u << m_order)) - 1u;
}

uint8_t lib_pn_stream_t::next()
{
    const uint32_t bit = ((m_state >> (m_order - 1)) ^ (m_state >> (m_tap - 1))) & 1u;
    m_state = ((m_state << 1) | bit) & ((1u << m_order) - 1u);
    return uint8_t(bit);
}
