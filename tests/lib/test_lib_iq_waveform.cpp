// Waveforms are repeatable to the bit: files written today must match those written by
// earlier versions, and speed-ups of the engine (vector paths, threads, reordered passes)
// must not move a single value. Each design's samples and spectrum are pinned by their hash.
// A change that is meant to alter values must update these hashes and say why.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "lib_iq_waveform.h"
#include "plib_types.h"

namespace {

uint64_t fnv1a(const lib_iq_data_arr_t& data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    uint64_t h = 1469598103934665603ULL;
    for (size_t i = 0; i < data.size() * sizeof(lib_cplx_t); ++i) {
        h ^= bytes[i];
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace

TEST(lib_iq_waveform, outputs_keep_their_bits)
{
    struct row_t {
        int32_t modulator, type;
        plib_filter_type_t filter;
        double alpha;
        uint32_t length, ratio, symbols;
        size_t samples;
        uint64_t iq, spectrum;
    };
    const row_t rows[] = {
        // Every spectrum whose sample count is not a power of two changed on purpose when the
        // spectrum was taken at the waveform's own length (the looped period, no zero
        // padding); the samples kept their bits. A power-of-two length keeps its spectrum's
        // bits (the QPSK row of 4 096 samples).
        // 16QAM, 1 025 taps, 3.2 M samples: parallel blocks, a 2^10 * 5^5-point spectrum
        {LIB_MODULATOR_APSK_QAM, LIB_CONST_16QAM, PLIB_FILTER_ROOT_COSINE, 0.5, 32, 32, 100000, 3200000,
         0xcd813d8ce2c8100eULL, 0xcf97f0d1adc7f5e5ULL},
        {LIB_MODULATOR_APSK_QAM, LIB_CONST_OQPSK, PLIB_FILTER_ROOT_COSINE, 0.35, 64, 4, 1000, 4000,
         0x50b0955373ca5cf8ULL, 0xb014e538e37b6aafULL},
        {LIB_MODULATOR_APSK_QAM, LIB_CONST_OQPSK, PLIB_FILTER_HALF_SINE, 0.35, 8, 8, 1000, 8000, 0x3ade7a024163eb4dULL,
         0xb108d10fe99329f1ULL},
        {LIB_MODULATOR_FSK, LIB_CONST_MSK, PLIB_FILTER_GAUSSIAN, 0.5, 16, 8, 500, 4000, 0x299ac7414a9fe7b0ULL,
         0x7cd1fc88e2645fb8ULL},
        {LIB_MODULATOR_APSK_QAM, LIB_CONST_OQPSK, PLIB_FILTER_ROOT_COSINE, 0.35, 64, 8, 512, 4096,
         0x8052f96acbb06bfcULL, 0x095dce1b73a55807ULL},
        {LIB_MODULATOR_APSK_QAM, LIB_CONST_QPSK, PLIB_FILTER_GAUSSIAN, 0.3, 32, 2, 7, 14, 0x573d802c1050be7dULL,
         0xe7c6d5f9c3f69537ULL},
        {LIB_MODULATOR_APSK_QAM, LIB_CONST_PI4_DQPSK, PLIB_FILTER_RAISED_COSINE, 0.2, 16, 3, 3, 9,
         0xfbd895c7996a2b71ULL, 0x9f4fa29670b60562ULL},
        {LIB_MODULATOR_APSK_QAM, LIB_CONST_32QAM, PLIB_FILTER_NONE, 0.5, 32, 5, 333, 1665, 0x49d7aec201f5d332ULL,
         0x133a42aec1d83402ULL},
        // FSK (not MSK) changed on purpose when its tones were put where the tone table says
        // (held values for None, GFSK for Gaussian, unit-area pulses for the cosine filters);
        // pinned from then on.
        {LIB_MODULATOR_FSK, LIB_CONST_2FSK, PLIB_FILTER_NONE, 0.5, 8, 8, 400, 3200, 0x53cb10de4ec1bfc1ULL,
         0xa90d6ac53d277b85ULL},
        {LIB_MODULATOR_FSK, LIB_CONST_4FSK, PLIB_FILTER_GAUSSIAN, 0.5, 8, 8, 400, 3200, 0x9f2d5a48864a1b31ULL,
         0x7ad3b08dce8ac3d1ULL},
        {LIB_MODULATOR_FSK, LIB_CONST_8FSK, PLIB_FILTER_RAISED_COSINE, 0.35, 8, 8, 400, 3200, 0xdf50bccb7f967b18ULL,
         0xc90f9eed259cf3a4ULL},
        {LIB_MODULATOR_FSK, LIB_CONST_16FSK, PLIB_FILTER_ROOT_COSINE, 0.35, 8, 8, 400, 3200, 0x7b6ad4b18b1a72a8ULL,
         0x8415c41faeceab0fULL},
    };
    lib_iq_waveform_t w;  // one object for all: later designs run on the arrays of earlier ones
    for (const auto& r : rows) {
        lib_modulation_config_t c;
        c.modulator_type = r.modulator;
        c.symbol_rate = 10000;
        c.oversampling_ratio = r.ratio;
        c.data_source_type = 1;
        c.symbol_length = r.symbols;
        c.constellation_type = r.type;
        c.fsk_deviation = 2000;
        c.filter = {r.filter, r.alpha, r.length};
        ASSERT_TRUE(w.set_modulation_config(c)) << r.type;
        w.generate();
        char got[64];
        std::snprintf(got, sizeof got, "%016llx %016llx", static_cast<unsigned long long>(fnv1a(w.get_iq_data())),
                      static_cast<unsigned long long>(fnv1a(w.get_spectrum_data())));
        char want[64];
        std::snprintf(want, sizeof want, "%016llx %016llx", static_cast<unsigned long long>(r.iq),
                      static_cast<unsigned long long>(r.spectrum));
        EXPECT_EQ(w.get_iq_data().size(), r.samples) << r.type;
        EXPECT_STREQ(got, want) << "type " << r.type << ", " << r.samples << " samples";
    }
}

// A seeded impaired design is as repeatable as a clean one: every impairment on, pinned.
// The suite runs again with the FFT on its SSE2 path, which must give the same bits.
// Changed once on purpose: the Gaussian draws became Box-Muller pairs on a logarithm and
// sines of our own (the C library's differ between processors), and the phase noise's
// rotation takes those sines too, for speed and for the same bits on every machine.
TEST(lib_iq_waveform, seeded_impairments_keep_their_bits)
{
    lib_modulation_config_t c;
    c.modulator_type = 0;
    c.symbol_rate = 10000;
    c.oversampling_ratio = 8;
    c.data_source_type = 9;  // PRBS31: its start state comes from the seed too
    c.symbol_length = 1000;
    c.constellation_type = 17;
    c.filter = {PLIB_FILTER_ROOT_COSINE, 0.35, 32};
    auto& i = c.impairments;
    i.enable = i.noise_enable = i.phase_noise_enable = true;
    i.noise_reference = lib_impairments_config_t::ES_N0;
    i.noise_level_db = 25;
    i.gain_imbalance_db = 0.5;
    i.quadrature_skew_deg = 1.5;
    i.i_offset_pct = 2;
    i.q_offset_pct = -1;
    i.frequency_offset_hz = 333;
    i.phase_noise_profile = {{100, -70}, {1000, -85}, {10000, -110}};
    i.seed = 20261215;
    lib_iq_waveform_t w;
    ASSERT_TRUE(w.set_modulation_config(c));
    w.generate();
    char got[64];
    std::snprintf(got, sizeof got, "%016llx %016llx", static_cast<unsigned long long>(fnv1a(w.get_iq_data())),
                  static_cast<unsigned long long>(fnv1a(w.get_spectrum_data())));
    EXPECT_STREQ(got, "9f575b04f66913cf cad0790feb156e0f");
}

// One engine runs design after design: each must come out as it does from an engine that
// never ran another (no Gray flag, roll-off, filter or deviation left from the design before,
// across family switches), and Gray coding and roll-off must reach the samples at all.
TEST(lib_iq_waveform, each_design_as_from_a_fresh_engine)
{
    const auto design = [](int32_t family, int32_t type, bool gray, plib_filter_type_t filter, double alpha) {
        lib_modulation_config_t c;
        c.modulator_type = family;
        c.symbol_rate = 10000;
        c.oversampling_ratio = 4;
        c.data_source_type = 1;
        c.symbol_length = 200;
        c.constellation_type = type;
        c.gray_enable = gray;
        c.fsk_deviation = 2000;
        c.filter = {filter, alpha, 16};
        return c;
    };
    const lib_modulation_config_t designs[] = {
        design(LIB_MODULATOR_APSK_QAM, PLIB_CONST_16QAM, true, PLIB_FILTER_ROOT_COSINE, 0.22),
        design(LIB_MODULATOR_APSK_QAM, PLIB_CONST_16QAM, false, PLIB_FILTER_ROOT_COSINE, 0.5),
        design(LIB_MODULATOR_APSK_QAM, PLIB_CONST_8PSK, true, PLIB_FILTER_RAISED_COSINE, 0.35),
        design(LIB_MODULATOR_FSK, PLIB_CONST_4FSK, false, PLIB_FILTER_GAUSSIAN, 0.3),
        design(LIB_MODULATOR_APSK_QAM, PLIB_CONST_64QAM, true, PLIB_FILTER_ROOT_COSINE, 0.22),
    };
    const auto samples = [](lib_iq_waveform_t& w, const lib_modulation_config_t& c) {
        EXPECT_TRUE(w.set_modulation_config(c));
        w.generate();
        return w.get_iq_data();
    };
    std::vector<lib_iq_data_arr_t> fresh;
    for (const auto& c : designs) {
        lib_iq_waveform_t w;
        fresh.push_back(samples(w, c));
    }
    EXPECT_NE(fresh[0], fresh[1]);  // Gray and roll-off both reach the samples
    lib_modulation_config_t other_rolloff = designs[0];
    other_rolloff.filter.filter_alpha = 0.5;
    lib_modulation_config_t plain = designs[0];
    plain.gray_enable = false;
    for (const auto& c : {other_rolloff, plain}) {
        lib_iq_waveform_t w;
        EXPECT_NE(samples(w, c), fresh[0]);
    }
    const size_t count = std::size(designs);
    for (size_t first = 0; first < count; ++first)
        for (size_t then = 0; then < count; ++then) {
            if (first == then)
                continue;
            lib_iq_waveform_t w;
            samples(w, designs[first]);
            EXPECT_EQ(samples(w, designs[then]), fresh[then]) << first << " then " << then;
        }
}
