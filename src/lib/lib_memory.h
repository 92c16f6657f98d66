#pragma once
// Large sample arrays: most of their cost on first use is page faults, one per 4 KiB page.
// Reserving them with a huge-page advice (Linux) cuts that cost several times; the
// contents are untouched, so results do not change.

#include "lib_types.h"

class lib_memory_t {
public:
    // Makes room for n samples; fresh large allocations are advised to use huge pages.
    static void reserve(lib_iq_data_arr_t& data, size_t n);
    static void advise_huge(void* begin, size_t bytes);
};
