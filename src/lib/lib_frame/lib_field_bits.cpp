/*
 * Supplies a field's bits in pieces of any size from a constant, a repeated bit array or a
 * generator; successive take calls continue one stream until restart.
 */
#include "lib_field_bits.h"

// Only a pointer to the pattern or design is kept, so that array must outlive this object.
lib_field_bits_t::lib_field_bits_t(const lib_field_config_t& f, const lib_bit_arr_t* design)
    : m_source(f.source),
      m_cycle(f.source == lib_bit_source_t::DESIGN ? design : &f.pattern),
      m_pn(f.source)
{
}

void lib_field_bits_t::restart()
{
    m_at = 0;
    m_pn.restart();
}

void lib_field_bits_t::take(uint8_t* out, size_t count)
{
    switch (m_source) {
    case lib_bit_source_t::ZEROS:
    case lib_bit_source_t::ONES:
        std::fill(out, out + count, uint8_t(m_source == lib_bit_source_t::ONES ? 1 : 0));
        return;
    case lib_bit_source_t::DESIGN:
    case lib_bit_source_t::PATTERN: {
        const lib_bit_arr_t& c = *m_cycle;
        for (size_t i = 0; i < count; ++i) {
            out[i] = c.empty() ? 0 : c[m_at];
            // A 3-bit cycle asked for 5 bits stops at index 2, where the next call resumes.
            if (++m_at >= c.size())
                m_at = 0;
        }
        return;
    }
    default:
        for (size_t i = 0; i < count; ++i)
            out[i] = m_pn.next();
        return;
    }
}
