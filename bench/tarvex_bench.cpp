// tarvex-bench: times the stages of the signal chain, one "stage <name> <ms> ms" line each,
// ending with "stage total <ms> ms" and the peak resident memory.

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_case_burst.h"
#include "bench_case_chain.h"
#ifdef TARVEX_BENCH_DOWNLOAD
#include "bench_case_download.h"
#endif
#include "bench_case_fft.h"
#ifdef TARVEX_BENCH_VIEWS
#include "bench_case_design.h"
#include "bench_case_export.h"
#include "bench_case_views.h"
#include "ui_raster_setup.h"
#endif
#include "bench_timer.h"
#include "lib_memory.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: tarvex-bench --case fft|preset|mid|largest|views|window|design|export|download|burst\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    lib_memory_t::return_large_frees();  // as the programs do
    std::string which;
    for (int i = 1; i < argc; ++i) {
        // A "--case" at the end of the line has no value and falls through to the usage text; when
        // the option is repeated, the last value wins.
        if (std::strcmp(argv[i], "--case") == 0 && i + 1 < argc)
            which = argv[++i];
        else
            return usage();
    }
#ifdef TARVEX_BENCH_VIEWS
    // Has to run before the dispatch below, which hands the same argv to the views cases.
    if (which == "views" || which == "window")
        ui_raster_setup_t::before_start(argv);  // paints as the application does
#endif
    double total = 0.0;
    // Names not matched here reach bench_case_chain_t::run, which fills total and returns false
    // for a name it does not take. An empty name (no --case given) and cases left out by the build
    // flags end there too.
    if (which == "fft")
        total = bench_case_fft_t::run();
    else if (which == "burst")
        total = bench_case_burst_t::run();
#ifdef TARVEX_BENCH_DOWNLOAD
    else if (which == "download")
        total = bench_case_download_t::run();
#endif
#ifdef TARVEX_BENCH_VIEWS
    else if (which == "views")
        total = bench_case_views_t::run(argc, argv);
    else if (which == "window")
        total = bench_case_views_t::run_window(argc, argv);
    else if (which == "design")
        total = bench_case_design_t::run();
    else if (which == "export")
        total = bench_case_export_t::run();
#endif
    else if (!bench_case_chain_t::run(which, total))
        return usage();
    // Reached only after a case has run: the usage path returns 2 earlier, so output without a
    // total line means that no case finished.
    bench_timer_t::print_stage("total", total);
    std::printf("peak_rss %ld KiB\n", bench_timer_t::peak_rss_kib());
    return 0;
}
