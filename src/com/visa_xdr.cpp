/*
 * Appends values to a byte buffer as big-endian 32-bit words and decodes them in the same order
 * through a read position that only moves forward.
 */
#include "visa_xdr.h"

void visa_xdr_t::put_u32(uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        m_bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void visa_xdr_t::put_opaque(const uint8_t* data, uint32_t count)
{
    put_u32(count);
    m_bytes.insert(m_bytes.end(), data, data + count);
    // A count of 5 gets 3 zero bytes; a count of 8 gets none, thanks to the outer % 4.
    m_bytes.resize(m_bytes.size() + (4 - count % 4) % 4, 0);
}

void visa_xdr_t::put_string(const std::string& text)
{
    put_opaque(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

bool visa_xdr_t::get_u32(uint32_t& value)
{
    if (remaining() < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | m_bytes[m_pos++];
    return true;
}

bool visa_xdr_t::get_i32(int32_t& value)
{
    uint32_t u = 0;
    if (!get_u32(u))
        return false;
    value = static_cast<int32_t>(u);
    return true;
}

bool visa_xdr_t::get_opaque(const uint8_t*& data, uint32_t& count, uint32_t max)
{
    uint32_t n = 0;
    if (!get_u32(n) || n > max)
        return false;
    // Summed as size_t so that a length near the 32-bit limit cannot wrap on 64-bit platforms.
    const size_t padded = static_cast<size_t>(n) + (4 - n % 4) % 4;
    if (remaining() < padded)
        return false;
    // Points into this object's buffer: valid only while it lives and nothing more is put.
    data = m_bytes.data() + m_pos;
    count = n;
    m_pos += padded;
    return true;
}
