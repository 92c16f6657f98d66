#include "bench_case_chain.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "bench_timer.h"
#include "bench_write.h"
#include "lib_common.h"
#include "lib_constellation_qam.h"
#include "lib_crest_reduction.h"
#include "lib_multitone.h"
#include "lib_multitone_phase.h"
#include "lib_filter.h"
#include "lib_impairments.h"
#include "lib_fourier_transform.h"
#include "lib_design_evm.h"
#include "lib_eye_diagram.h"
#include "lib_signal_figures.h"
#include "lib_symbol_data.h"

namespace {

struct chain_case_t {
    const char* name;
    uint32_t constellation_type;
    uint32_t symbols;
    uint32_t ratio;
};

const chain_case_t CASES[] = {
    {"preset", 17, 512, 2},
    {"mid", 19, 10000, 8},
    {"largest", 17, 100000, 32},
};

}  // namespace

bool bench_case_chain_t::run(const std::string& name, double& total)
{
    const chain_case_t* c = nullptr;
    for (const auto& candidate : CASES)
        if (name == candidate.name)
            c = &candidate;
    if (c == nullptr)
        return false;

    lib_symbol_data_t data;
    lib_constellation_qam_t qam(c->constellation_type);
    lib_filter_t filter;
    lib_symbol_arr_t symbols;
    lib_iq_data_arr_t points, iq, spectrum;
    auto stage = [&total](const char* stage_name, const std::function<void()>& fn) {
        const double ms = bench_timer_t::once_ms(fn);
        bench_timer_t::print_stage(stage_name, ms);
        total += ms;
        return ms;
    };
    stage("bits_symbols", [&] {
        data.set_data_source_type(1);
        data.set_symbol_length(c->symbols);
        data.set_bits_per_symbol(qam.get_bits_per_symbol());
        data.generate_symbol_arr();
        symbols = data.get_symbol_arr();
    });
    stage("map", [&] {
        qam.generate_default_constellation();
        qam.get_symbol_iq_data(symbols, points);
    });
    stage("filter_design", [&] {
        filter.set_filter_type(2);
        filter.set_filter_alpha(0.5);
        filter.set_filter_length(32);
        filter.set_oversampling_ratio(c->ratio);
        filter.generate_filter();
    });
    // The filter reads the zero-stuffed points block by block, as the worker's does.
    stage("filter", [&] {
        const lib_convolution_t::reader_t read = [&](size_t j, size_t count, lib_cplx_t* dst) {
            qam.read_sampled(points, c->ratio, j, count, dst);
        };
        filter.deal_filter(read, points.size() * c->ratio, iq, true);
    });
    stage("scale", [&] {
        lib_common_t::max_normalize(iq, LIB_FULL_SCALE);
    });
    const double spectrum_ms = stage("spectrum", [&] { lib_fourier_transform_t::calc_spectrum(iq, spectrum, true, 0); });
    // What the worker adds to every result, timed apart: `total` is the chain the reference
    // programs of the comparison run (bits to spectrum and the file), so their ratios
    // compare like with like. The worker runs these beside the spectrum.
    double extras = 0.0;
    auto extra = [&extras](const char* stage_name, const std::function<void()>& fn) {
        const double ms = bench_timer_t::once_ms(fn);
        bench_timer_t::print_stage(stage_name, ms);
        extras += ms;
    };
    extra("quality", [&] { lib_signal_figures_t::compute(iq, spectrum, 1e6 * c->ratio); });
    extra("eye", [&] { lib_eye_diagram_t::compute(iq, c->ratio); });
    // The design's EVM through the matched filter, as the worker measures Root Cosine.
    extra("evm", [&] {
        lib_design_evm_t::receiver_t rx;
        rx.matched = &filter.get_filter_data();
        rx.ratio = c->ratio;
        lib_design_evm_t::measure(iq, rx, qam.get_constellation_map(), symbols);
    });
    bench_timer_t::print_stage("extras_total", extras);
    // Every impairment on, on a copy: not part of the chain the comparison times.
    const double chain = total;
    lib_iq_data_arr_t impaired = iq;
    const double impair_ms = bench_timer_t::once_ms([&] {
        lib_impairments_config_t ic;
        ic.enable = ic.noise_enable = ic.phase_noise_enable = true;
        ic.noise_level_db = 20;
        ic.gain_imbalance_db = 0.5;
        ic.quadrature_skew_deg = 2;
        ic.i_offset_pct = 1;
        ic.q_offset_pct = -1;
        ic.frequency_offset_hz = 12345;
        ic.phase_noise_profile = {{1e3, -80}, {1e4, -90}, {1e5, -110}, {1e6, -130}};
        ic.seed = 1;
        ic.sample_rate = 1e6 * c->ratio;
        ic.oversampling = c->ratio;
        ic.bits_per_symbol = 4;
        // The spectrum's array lent, as the engine lends it.
        lib_impairments_t::apply(impaired, ic, &spectrum);
        lib_common_t::max_normalize(impaired, LIB_FULL_SCALE);
    });
    char share[96];
    std::snprintf(share, sizeof share, "(%.0f %% of the chain)", chain > 0 ? 100.0 * impair_ms / chain : 0.0);
    bench_timer_t::print_stage("impairments", impair_ms, share);
    // Crest-factor reduction to 4 dB in the Root Cosine's band, on a copy, with its rounds
    // (the spectrum's array lent, as the engine lends it).
    lib_iq_data_arr_t reduced = iq;
    lib_crest_result_t crest;
    const double crest_ms = bench_timer_t::once_ms([&] {
        lib_crest_config_t cc;
        cc.enable = true;
        cc.target_db = 4.0;
        cc.band_hz = 1.5 * 1e6;
        crest = lib_crest_reduction_t::apply(reduced, cc, 1e6 * c->ratio, &spectrum);
    });
    std::snprintf(share, sizeof share, "(%.1f x the spectrum, %d rounds, %.2f -> %.2f dB)",
                  spectrum_ms > 0 ? crest_ms / spectrum_ms : 0.0, crest.iterations, crest.unclipped_crest_db,
                  crest.crest_db);
    bench_timer_t::print_stage("crest", crest_ms, share);
    // The low-crest phase plan of 1 024 tones on uneven lines (band mode, both sides).
    lib_multitone_t tones;
    lib_multitone_config_t mc;
    mc.sample_rate = 8.192e6;
    mc.start_freq = 0.2e6;
    mc.stop_freq = 3.3e6;
    mc.tone_number = 1024;
    tones.set_config(mc);
    tones.set_phase_plan(lib_multitone_phase_t::LOW_CREST);
    const double plan_ms = bench_timer_t::once_ms([&] { tones.generate(); });
    std::snprintf(share, sizeof share, "(1024 tones, %zu lines a period, %.2f dB)", tones.get_iq_data().size(),
                  lib_multitone_phase_t::crest_db(tones.get_iq_data()));
    bench_timer_t::print_stage("low_crest_plan", plan_ms, share);
    const std::string path = "/tmp/tarvex-bench-" + std::string(c->name) + ".ARB";
    bool written = false;
    const double write_ms = bench_timer_t::once_ms([&] { written = bench_write_t::write_waveform(iq, path); });
    if (written) {
        bench_timer_t::print_stage("write", write_ms);
        total += write_ms;
        std::remove(path.c_str());
    }
    std::printf("samples %zu spectrum %zu taps %zu\n", iq.size(), spectrum.size(), filter.get_filter_data().size());
    return true;
}
