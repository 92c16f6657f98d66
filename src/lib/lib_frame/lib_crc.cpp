/*
 * Computes checksums over arrays holding one bit per element and appends them to the data. compute
 * picks a left-shifting register for widths 16 and 24 and a right-shifting one for 32; append
 * writes its result behind the bits.
 */
#include "lib_crc.h"

namespace {

uint32_t msb_first(const uint8_t* bits, size_t count, uint32_t poly, uint32_t crc, int width)
{
    const uint32_t top = 1u << (width - 1);
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    for (size_t i = 0; i < count; ++i) {
        // Start 0xFFFF and a first bit 0 differ at the top, so the register becomes 0xFFFE ^
        // 0x1021 = 0xEFDF.
        const bool feedback = ((crc & top) != 0) != (bits[i] != 0);
        crc = (crc << 1) & mask;
        if (feedback)
            crc ^= poly;
    }
    return crc;
}

uint32_t crc32_bytes(const uint8_t* bits, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t byte = 0; byte + 8 <= count; byte += 8) {
        // The byte's least significant bit is the last of its eight on the air.
        for (int b = 7; b >= 0; --b) {
            const bool feedback = ((crc & 1u) != 0) != (bits[byte + size_t(b)] != 0);
            crc >>= 1;
            if (feedback)
                crc ^= 0xEDB88320u;
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace

uint32_t lib_crc_t::compute(int width, const uint8_t* bits, size_t count)
{
    switch (width) {
    case 16: return msb_first(bits, count, 0x1021u, 0xFFFFu, 16);
    case 24: return msb_first(bits, count, 0x864CFBu, 0xB704CEu, 24);
    case 32: return crc32_bytes(bits, count);
    default: return 0;
    }
}

// The array needs room for count + width elements. An unsupported width appends zeros, since
// compute returns 0.
void lib_crc_t::append(int width, uint8_t* bits, size_t count)
{
    const uint32_t crc = compute(width, bits, count);
    for (int i = 0; i < width; ++i)
        bits[count + size_t(i)] = uint8_t((crc >> (width - 1 - i)) & 1u);
}
