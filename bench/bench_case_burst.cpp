/*
 * Times sample generation and spectrum for a framed burst design, then for a long continuous one,
 * and prints how the two compare in total and per sample. Both designs come from one helper and go
 * through one timing routine, so they differ only in constellation, length and frame settings. The
 * burst's time is the return value; the comparison is only printed.
 */
#include "bench_case_burst.h"

#include <cstdio>
#include <string>

#include "bench_timer.h"
#include "lib_frame_text.h"
#include "lib_iq_waveform.h"
#include "plib_types.h"

namespace {

lib_modulation_config_t design(int32_t type, uint32_t symbols)
{
    lib_modulation_config_t c;
    c.modulator_type = LIB_MODULATOR_APSK_QAM;
    c.symbol_rate = 1000000;
    c.oversampling_ratio = 32;
    c.data_source_type = 1;
    c.symbol_length = symbols;
    c.constellation_type = type;
    c.filter = {PLIB_FILTER_ROOT_COSINE, 0.35, 32};
    return c;
}

// Samples and spectrum, best of three (the first also pays for fresh pages).
double time_chain(const lib_modulation_config_t& c, const char* name, size_t& samples)
{
    lib_iq_waveform_t w;
    w.set_modulation_config(c);
    double best = 0.0, best_samples = 0.0, best_spectrum = 0.0;
    for (int run = 0; run < 3; ++run) {
        const double a = bench_timer_t::once_ms([&] { w.generate_samples(); });
        const double b = bench_timer_t::once_ms([&] { w.generate_spectrum(); });
        // Run 0 always sets the best, since the 0.0 start would beat any real time. All three
        // figures come from one run, so the two printed stages add up to the printed total.
        if (run == 0 || a + b < best)
            best = a + b, best_samples = a, best_spectrum = b;
    }
    samples = w.get_iq_data().size();
    bench_timer_t::print_stage((std::string(name) + "_samples").c_str(), best_samples);
    bench_timer_t::print_stage((std::string(name) + "_spectrum").c_str(), best_spectrum);
    bench_timer_t::print_stage(name, best);
    return best;
}

}  // namespace

double bench_case_burst_t::run()
{
    lib_modulation_config_t c = design(19, 100);  // 64QAM
    std::string reason;
    lib_frame_config_t& f = c.frame;
    f.enable = true;
    lib_frame_text_t::read_fields("sync symbols=10 bits=pattern:1111100110 map=QPSK; payload symbols=81 bits=pn15 "
                                  "crc=16 pilots=9",
                                  f.fields, reason);
    f.frames = 1024;
    f.ramp = 2;
    // 100 symbols x 32 = 3 200 samples, two ramps of 2 x 32 = 64 each, and 47 of guard make 3 375.
    f.guard = 47;  // samples: 3 375 a slot, 2^10 x 3^3 x 5^3 in all, a length the FFT splits well
    f.guard_unit = lib_length_unit_t::SAMPLES;
    lib_frame_text_t::read_marker("restart:32; purpose=trigger", 0, f.markers[0], reason);
    lib_frame_text_t::read_marker("burst:-16:16; purpose=level-hold", 1, f.markers[1], reason);
    lib_frame_text_t::read_marker("field:sync", 2, f.markers[2], reason);
    // 3375 repeats the slot length by hand: a change to the symbols, oversampling, ramp or guard
    // has to be carried over here.
    lib_frame_text_t::read_marker("pulse:3375:100", 3, f.markers[3], reason);
    size_t burst_samples = 0, plain_samples = 0;
    const double burst = time_chain(c, "burst_chain", burst_samples);
    const double plain = time_chain(design(17, 100000), "largest_chain", plain_samples);
    std::printf("samples %zu (largest %zu)\n", burst_samples, plain_samples);
    // Per sample, each time is first divided by its own sample count, because the two waveforms
    // differ in length.
    std::printf("ratio burst/largest %.2f, per sample %.2f\n", plain > 0 ? burst / plain : 0.0,
                plain > 0 ? (burst / double(burst_samples)) / (plain / double(plain_samples)) : 0.0);
    return burst;
}
