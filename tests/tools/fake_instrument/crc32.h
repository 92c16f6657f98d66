#pragma once
// CRC-32 (IEEE 802.3, reflected, as zip and PNG use it), for comparing what an instrument
// received with what was sent.

#include <cstddef>
#include <cstdint>

inline uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t n)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
