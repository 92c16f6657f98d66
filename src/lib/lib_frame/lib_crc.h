#pragma once
// Cyclic redundancy checks over a bit stream (one bit per element, first bit first):
// CRC-16-CCITT (0x1021, start 0xFFFF), CRC-24 (0x864CFB, start 0xB704CE), both bit by bit
// without reflection, and CRC-32 as in zlib and Ethernet (reflected 0x04C11DB7, start and
// final XOR 0xFFFFFFFF) over whole bytes packed most significant bit first.

#include <cstddef>
#include <cstdint>

#include "lib_types.h"

class lib_crc_t {
public:
    // width 16, 24 or 32; CRC-32 needs count % 8 == 0.
    static uint32_t compute(int width, const uint8_t* bits, size_t count);
    // Writes the CRC of bits[0, count) into bits[count, count + width), most significant bit first.
    static void append(int width, uint8_t* bits, size_t count);
};
