#pragma once
// Large sample arrays: much of their cost on first use is page faults, one per 4 KiB page.
// Advising them onto 2 MiB pages (Linux transparent huge pages) cuts that to one fault per
// 2 MiB. Where no free 2 MiB block is at hand, though, such a fault makes the kernel compact
// memory on the spot and costs more than it saves; so by default the advice is given only
// while the kernel's free lists hold enough whole 2 MiB blocks (TARVEX_HUGE_PAGES=1 gives
// it always, =0 never). The contents are untouched either way, so results do not change.

#include "lib_types.h"

class lib_memory_t {
public:
    // Makes room for n samples that the caller is about to write (exactly n for a fresh
    // allocation, advised as below). When it must grow, the old values are dropped, not
    // copied: every caller overwrites the array.
    static void reserve(lib_iq_data_arr_t& data, size_t n);
    // Large arrays come from the system and go back to it when freed (called once at
    // program start). glibc otherwise raises its mmap threshold to the largest block freed
    // (up to 32 MiB) and keeps later blocks below that in its heaps after they are freed:
    // the window then held 110 MB more after the largest update.
    static void return_large_frees();
    // Takes `offered` in place of `held` when it has room for more (held's values are
    // dropped either way by the caller's next fill): memory whose pages exist already.
    static void keep_larger(lib_iq_data_arr_t& held, lib_iq_data_arr_t offered);
    // Advises whole 2 MiB pages of the range to be huge pages, as said above.
    static void advise_huge(void* begin, size_t bytes);
    // Whole free blocks of 2 MiB or more, counted in 2 MiB pages, in the text of
    // /proc/buddyinfo (one line a zone: its free block counts by order, 4 KiB << order).
    static size_t free_huge_pages(const char* buddyinfo);
};
