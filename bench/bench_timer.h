#pragma once
// Wall-clock timing and the "stage <name> <ms> ms" output lines of tarvex-bench.

#include <chrono>
#include <functional>
#include <string>

class bench_timer_t {
public:
    // Median of `reps` runs of fn, in milliseconds.
    static double median_ms(int reps, const std::function<void()>& fn);
    static double once_ms(const std::function<void()>& fn);
    static void print_stage(const std::string& name, double ms, const std::string& extra = "");
    static long peak_rss_kib();
    // Processor time of the whole process so far (every thread, user and system).
    static double process_cpu_ms();
    // Minor page faults of the process so far (first touches of fresh pages, mostly).
    static long process_page_faults();
    // Resident memory now (Linux: /proc/self/statm), 0 where unknown.
    static long current_rss_kib();
};
