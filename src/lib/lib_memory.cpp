#include "lib_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
constexpr size_t HUGE_PAGE = size_t(1) << 21;
constexpr size_t WORTH_IT = size_t(4) << 20;  // below 4 MiB the advice buys nothing
}  // namespace

// The advice only helps before the pages are first touched: the kernel then backs the
// range with 2 MiB pages as it faults it in (one fault per 2 MiB instead of per 4 KiB).
// Pages already present stay small. It takes effect only when transparent huge pages are
// in "madvise" or "always" mode (/sys/kernel/mm/transparent_hugepage/enabled); in "never"
// mode it is a harmless no-op. Only whole 2 MiB pages inside the range are advised.
// It is off unless TARVEX_HUGE_PAGES=1: with the kernel's default defrag policy an advised
// fault compacts memory on the spot, and the largest waveform then took 470 to 880 ms
// where it takes a steady 510 ms on small pages.
void lib_memory_t::return_large_frees()
{
#if defined(__GLIBC__)
    // Setting the threshold fixes it (the dynamic raise stops).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void lib_memory_t::advise_huge(void* begin, size_t bytes)
{
#ifdef __linux__
    static const bool wanted = [] {
        const char* v = std::getenv("TARVEX_HUGE_PAGES");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }();
    if (!wanted || bytes < WORTH_IT)
        return;
    const auto p = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t first = (p + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const uintptr_t last = (p + bytes) & ~(HUGE_PAGE - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void lib_memory_t::keep_larger(lib_iq_data_arr_t& held, lib_iq_data_arr_t offered)
{
    if (offered.capacity() > held.capacity())
        held = std::move(offered);
}

void lib_memory_t::reserve(lib_iq_data_arr_t& data, size_t n)
{
    if (data.capacity() >= n)
        return;
    lib_iq_data_arr_t fresh;
    fresh.reserve(n);
    advise_huge(fresh.data(), n * sizeof(lib_cplx_t));
    data.swap(fresh);
}
