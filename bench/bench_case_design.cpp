/*
 * Sets up a design through text keys and values, as a caller of the facade would, then times
 * compute() on the same object three times and returns the fastest.
 */
#include "bench_case_design.h"

#include <QString>
#include <cstdio>

#include "bench_timer.h"
#include "vm_design.h"

double bench_case_design_t::run()
{
    // 16QAM, 100 000 symbols, 32 samples each: the largest design of the other cases.
    vm_design_t design;
    QString error;
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"m_symbolLength", "100000"},
                                     {"m_oversampling", "32"}, {"m_selectedDataSourceType", "1"}})
        if (!design.set(key, value, error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    double best = 0.0;
    for (int run = 0; run < 3; ++run) {
        const double ms = bench_timer_t::once_ms([&] { design.compute(error); });
        bench_timer_t::print_stage(run == 0 ? "compute_first" : "compute", ms);
        // The first run seeds the minimum and still counts: times of 90, 70 and 75 ms return 70.
        best = run == 0 || ms < best ? ms : best;
    }
    std::printf("samples %zu\n", design.model().m_iqData.size());
    return best;
}
