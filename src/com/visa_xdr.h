#pragma once
// XDR encoding of the few ONC RPC messages the VXI-11 client sends and receives. Decoding
// never trusts a length from the peer: a variable-length field longer than the caller allows,
// or longer than what arrived, is a failure and allocates nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class visa_xdr_t {
public:
    visa_xdr_t() = default;
    explicit visa_xdr_t(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    void put_u32(uint32_t value);
    void put_i32(int32_t value) { put_u32(static_cast<uint32_t>(value)); }
    // A variable-length opaque (or string): its length, the bytes, zero padding to 4.
    void put_opaque(const uint8_t* data, uint32_t count);
    void put_string(const std::string& text);

    bool get_u32(uint32_t& value);
    bool get_i32(int32_t& value);
    // A variable-length opaque of at most max bytes, left where it lies in the buffer.
    bool get_opaque(const uint8_t*& data, uint32_t& count, uint32_t max);

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    size_t remaining() const { return m_bytes.size() - m_pos; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;  // where decoding goes on
};
