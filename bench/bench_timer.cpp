/*
 * Measures wall time with a monotonic clock and reads the process's own resource counters, for the
 * bench cases to print in one common line format. The counters cover all threads since the process
 * started, so a caller takes the difference of two readings to cost one step.
 */
#include "bench_timer.h"

#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

double bench_timer_t::once_ms(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double bench_timer_t::median_ms(int reps, const std::function<void()>& fn)
{
    std::vector<double> t;
    for (int i = 0; i < reps; ++i)
        t.push_back(once_ms(fn));
    std::sort(t.begin(), t.end());
    // Needs reps of at least 1. An even count takes the upper middle value: of 50 times, index 25,
    // the 26th smallest.
    return t[t.size() / 2];
}

void bench_timer_t::print_stage(const std::string& name, double ms, const std::string& extra)
{
    std::printf("stage %s %.3f ms%s%s\n", name.c_str(), ms, extra.empty() ? "" : " ", extra.c_str());
    std::fflush(stdout);
}

long bench_timer_t::peak_rss_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double bench_timer_t::process_cpu_ms()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long bench_timer_t::process_page_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Minor faults only: those served without reading from disk, such as the first touch of a
    // fresh page.
    return usage.ru_minflt;
}

long bench_timer_t::current_rss_kib()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    long pages_total = 0, pages_resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &pages_total, &pages_resident);
    std::fclose(f);
    // statm counts in pages: with 4 096-byte pages, 1 000 resident pages give 4 000 KiB.
    return got == 2 ? pages_resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
