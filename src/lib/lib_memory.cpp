#include "lib_memory.h"

#include "lib_report.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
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
constexpr int HUGE_ORDER = 9;                  // 2 MiB = 4 KiB << 9
// Free 2 MiB blocks that must remain beyond the range's own before it is advised: other
// arrays of the same update are advised right after, and other programs allocate too.
constexpr size_t SPARE_HUGE_PAGES = 256;

enum class huge_mode_t { AUTO, ALWAYS, NEVER };

huge_mode_t huge_mode()
{
    const char* v = std::getenv("TARVEX_HUGE_PAGES");
    if (v != nullptr && std::strcmp(v, "1") == 0)
        return huge_mode_t::ALWAYS;
    if (v != nullptr && std::strcmp(v, "0") == 0)
        return huge_mode_t::NEVER;
    if (v != nullptr && *v != '\0')
        lib_report_t::line("lib_memory_t", std::string("TARVEX_HUGE_PAGES=") + v +
                                               " is ignored (valid: 1 always, 0 never; unset: while free)");
    return huge_mode_t::AUTO;
}

std::string file_text(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Transparent huge pages are "always" or "madvise" (in "never" the advice does nothing).
bool huge_pages_enabled()
{
    static const bool enabled = [] {
        const std::string mode = file_text("/sys/kernel/mm/transparent_hugepage/enabled");
        return mode.find("[always]") != std::string::npos || mode.find("[madvise]") != std::string::npos;
    }();
    return enabled;
}
}  // namespace

// The advice only helps before the pages are first touched: the kernel then backs the
// range with 2 MiB pages as it faults it in (one fault per 2 MiB instead of per 4 KiB).
// Pages already present stay small. It takes effect only when transparent huge pages are
// in "madvise" or "always" mode (/sys/kernel/mm/transparent_hugepage/enabled); in "never"
// mode it is a harmless no-op. Only whole 2 MiB pages inside the range are advised.
// Given always, on a machine whose memory was fragmented, an advised fault compacted memory
// on the spot with the kernel's default defrag policy and the largest waveform took 470 to
// 880 ms where it took a steady 510 ms on small pages; given while free 2 MiB blocks abound,
// the largest chain took 125 ms where it took 387 ms on small pages.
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
    static const huge_mode_t mode = huge_mode();
    if (mode == huge_mode_t::NEVER || bytes < WORTH_IT)
        return;
    const auto p = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t first = (p + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const uintptr_t last = (p + bytes) & ~(HUGE_PAGE - 1);
    if (last <= first)
        return;
    if (mode == huge_mode_t::AUTO &&
        (!huge_pages_enabled() ||
         free_huge_pages(file_text("/proc/buddyinfo").c_str()) < (last - first) / HUGE_PAGE + SPARE_HUGE_PAGES))
        return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

size_t lib_memory_t::free_huge_pages(const char* buddyinfo)
{
    size_t pages = 0;
    std::istringstream lines(buddyinfo);
    for (std::string line; std::getline(lines, line);) {
        // "Node 0, zone   Normal  16329  11220 ..." : the counts follow the zone's name.
        const size_t zone = line.find("zone");
        if (zone == std::string::npos)
            continue;
        std::istringstream fields(line.substr(zone + 4));
        std::string name;
        fields >> name;
        size_t count = 0;
        for (int order = 0; fields >> count; ++order)
            if (order >= HUGE_ORDER && order - HUGE_ORDER < 20)
                pages += count << (order - HUGE_ORDER);
    }
    return pages;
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
