// The time structure: checks, CRCs, ramps, slots and markers, against values worked out here.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lib_crc.h"
#include "lib_frame_plan.h"
#include "lib_frame_text.h"
#include "lib_iq_waveform.h"
#include "lib_pn_stream.h"
#include "plib_types.h"

namespace {

// The filter type is PLIB_FILTER_NONE, so a symbol shows up as one non-zero sample followed by sps
// - 1 zeros. The tests below rely on this to read symbol values straight out of the waveform, at
// every sps-th sample.
lib_modulation_config_t qpsk(uint32_t symbols, uint32_t sps)
{
    lib_modulation_config_t c;
    c.modulator_type = LIB_MODULATOR_APSK_QAM;
    c.symbol_rate = 10000;
    c.oversampling_ratio = sps;
    c.data_source_type = 1;
    c.symbol_length = symbols;
    c.constellation_type = 3;  // QPSK
    c.filter = {PLIB_FILTER_NONE, 0.35, 16};
    return c;
}

// Each character gives eight bits, most significant first: '1' is 0x31 and becomes 0 0 1 1 0 0 0
// 1. The order matters, as a CRC over the same bytes sent in another bit order has a different
// value.
lib_bit_arr_t bits_of(const std::string& text)
{
    lib_bit_arr_t b;
    for (unsigned char ch : text)
        for (int i = 7; i >= 0; --i)
            b.push_back(uint8_t((ch >> i) & 1));
    return b;
}

}  // namespace

// The nine digits are the customary check input for CRCs, so the expected values can be compared
// with any catalogue of them.
TEST(lib_frame, crcs_give_their_check_values)
{
    lib_bit_arr_t b = bits_of("123456789");
    EXPECT_EQ(lib_crc_t::compute(16, b.data(), b.size()), 0x29B1u);
    EXPECT_EQ(lib_crc_t::compute(24, b.data(), b.size()), 0x21CF02u);
    EXPECT_EQ(lib_crc_t::compute(32, b.data(), b.size()), 0xCBF43926u);
    // Appended most significant bit first: the stream with its CRC divides to zero.
    b.resize(b.size() + 16);
    // The caller makes room first: append takes the length without the CRC, reads that many bits
    // and writes the 16 CRC bits right behind them. Passing the resized length would put the CRC
    // beyond the end of the array.
    lib_crc_t::append(16, b.data(), b.size() - 16);
    uint32_t v = 0;
    for (size_t i = b.size() - 16; i < b.size(); ++i)
        v = 2 * v + b[i];
    EXPECT_EQ(v, 0x29B1u);
}

TEST(lib_frame, pn_streams_follow_their_trinomials_and_periods)
{
    const struct {
        lib_bit_source_t source;
        int order, tap;
    } rows[] = {{lib_bit_source_t::PN7, 7, 6},
                {lib_bit_source_t::PN9, 9, 5},
                {lib_bit_source_t::PN15, 15, 14},
                {lib_bit_source_t::PRBS31, 31, 28}};
    for (const auto& r : rows) {
        lib_pn_stream_t pn(r.source);
        std::vector<uint8_t> b(70000);
        for (auto& x : b)
            x = pn.next();
        // The first r.order bits are the starting state and have no predecessors to check, so the
        // recurrence is tested from bit r.order on. For PN9 that is b[n] = b[n - 9] ^ b[n - 5].
        for (size_t n = size_t(r.order); n < b.size(); ++n)
            ASSERT_EQ(b[n], b[n - size_t(r.order)] ^ b[n - size_t(r.tap)]) << r.order << " at " << n;
        // PRBS31 repeats after 2^31 - 1 bits, far more than the 70000 drawn here, so its balance
        // over a period is not checked. PN15 fits, with 32767 bits.
        if (r.order <= 15) {
            const size_t period = (size_t(1) << r.order) - 1;
            // A maximal-length sequence holds one more 1 than 0 in a period: PN7 has 127 bits and
            // (127 + 1) / 2 = 64 ones. An all-zero stream would satisfy the recurrence above but
            // fails here.
            EXPECT_EQ(std::count(b.begin(), b.begin() + long(period), 1), long(period + 1) / 2);
        }
    }
}

TEST(lib_frame, bad_texts_are_refused_naming_the_value)
{
    // The says column is a fragment of the message, not the whole of it. Limits are probed just
    // outside their range, such as 0 and 1000001 for symbols, so moving a limit means changing its
    // row here.
    const struct {
        const char* what;
        const char* text;
        const char* says;
    } rows[] = {
        {"fields", "preamble bits=pattern:10201", "Field 'preamble': bits=pattern:10201"},
        {"fields", "payload symbols=0", "symbols=0 is out of range (1 to 1000000)"},
        {"fields", "payload symbols=1000001", "symbols=1000001 is out of range"},
        {"fields", "payload crc=8", "crc=8 is not 16, 24 or 32"},
        {"fields", "payload pilots=1", "pilots=1 is out of range (2 to 1024)"},
        {"fields", "payload map=2FSK", "map=2FSK is not design or"},
        {"fields", "a symbols=4; a symbols=5", "Field 'a' is named twice"},
        {"marker", "pulse:0:4", "period 0 must be a whole number of samples from 1"},
        {"marker", "pulse:10:0", "width 0 must be"},
        {"marker", "restart:0", "width 0 must be"},
        {"marker", "burst; delay=2000", "Marker 2: delay=2000 is out of range (-1024 to 1024)"},
        {"marker", "burst:-20000:0", "start offset=-20000 is out of range"},
        {"marker", "pattern:0120", "a pattern holds only the characters 0 and 1"},
        {"marker", "list:5:1,3:0", "positions must rise"},
        {"slots", "on,dim", "Slot 2: 'dim' does not start with on or off"},
        {"slots", "on:-70", "Slot 1: level -70 dB is out of range (-60 to 0)"},
    };
    for (const auto& r : rows) {
        std::string reason;
        bool ok = true;
        if (std::string(r.what) == "fields") {
            std::vector<lib_field_config_t> f;
            ok = lib_frame_text_t::read_fields(r.text, f, reason);
        } else if (std::string(r.what) == "marker") {
            lib_marker_channel_t m;
            // The channel argument counts from 0 while messages count from 1, which is why channel
            // 1 is reported as "Marker 2".
            ok = lib_frame_text_t::read_marker(r.text, 1, m, reason);
        } else {
            std::vector<lib_slot_config_t> s;
            ok = lib_frame_text_t::read_slots(r.text, s, reason);
        }
        EXPECT_FALSE(ok) << r.text;
        EXPECT_NE(reason.find(r.says), std::string::npos) << r.text << " -> " << reason;
    }
}

TEST(lib_frame, plans_refuse_what_does_not_fit)
{
    // The limits below need the design as well as the text: 8 samples and 2 bits a symbol turn
    // symbol counts into samples and bits.
    lib_frame_design_info_t d;
    d.samples_per_symbol = 8;
    d.bits_per_symbol = 2;
    // Worked limits: 8 symbols carry 16 bits, so a 16-bit CRC leaves no payload; 21 symbols carry
    // 42 bits, and 42 - 32 = 10 is not whole bytes. A ramp of 6 symbols is 48 samples, more than
    // half of the 80 useful ones it would lie inside. 65536 frames of over a million samples pass
    // 16777216 by far.
    const struct {
        const char* fields;
        double ramp;
        lib_placement_t placement;
        double guard;
        uint32_t frames;
        const char* says;
    } rows[] = {
        {"payload symbols=8 crc=16", 0, lib_placement_t::OUTSIDE, 0, 1,
         "crc=16 needs more than 16 bits, the field holds 16"},
        {"payload symbols=21 crc=32", 0, lib_placement_t::OUTSIDE, 0, 1, "10 payload bits is not a multiple of 8"},
        {"payload symbols=10", 6, lib_placement_t::INSIDE, 0, 1, "longer than half the useful part (80 samples)"},
        {"payload symbols=10", 65, lib_placement_t::OUTSIDE, 0, 1, "Ramp 65 symbols is out of range"},
        {"payload symbols=1000", 0, lib_placement_t::OUTSIDE, 2e9, 1,
         "Guard 2000000000 samples (2000000000 samples) is out of range"},
        {"payload symbols=1000", 0, lib_placement_t::OUTSIDE, 1e6, 65536, "more than the limit of 16777216"},
        {"payload symbols=1000000 repeat=4", 0, lib_placement_t::OUTSIDE, 0, 1, "Field 'payload': symbols=1000000"},
    };
    for (const auto& r : rows) {
        lib_frame_config_t c;
        std::string reason;
        // The field text itself must parse in every row, so that the refusal tested comes from
        // make and not from the reader.
        ASSERT_TRUE(lib_frame_text_t::read_fields(r.fields, c.fields, reason)) << reason;
        c.ramp = r.ramp;
        c.placement = r.placement;
        c.guard = r.guard;
        c.guard_unit = lib_length_unit_t::SAMPLES;
        c.frames = r.frames;
        lib_frame_plan_t p;
        EXPECT_FALSE(lib_frame_plan_t::make(c, d, p, reason)) << r.fields;
        EXPECT_NE(reason.find(r.says), std::string::npos) << reason;
    }
}

// One burst of 148 QPSK symbols, 8 samples a symbol, 4-symbol sin² ramps outside, a guard of
// 8.25 symbols at exact zero: the useful part is the continuous design's, the ramps are the
// first and last symbol under sin², the guard is zero.
TEST(lib_frame, a_burst_keeps_the_useful_part_and_ramps_outside_it)
{
    const lib_modulation_config_t plain = qpsk(148, 8);
    lib_iq_waveform_t w;
    ASSERT_TRUE(w.set_modulation_config(plain));
    w.generate_samples();
    const lib_iq_data_arr_t continuous = w.get_iq_data();

    lib_modulation_config_t c = plain;
    // No fields are given, so the useful part of the burst is the design's own 148 symbols, which
    // makes the comparison with the continuous waveform possible.
    c.frame.enable = true;
    c.frame.ramp = 4;
    c.frame.shape = lib_ramp_shape_t::SIN2;
    c.frame.guard = 8.25;
    lib_iq_waveform_t b;
    ASSERT_TRUE(b.set_modulation_config(c));
    b.generate_samples();
    ASSERT_TRUE(b.frame_layout() != nullptr) << b.frame_error();
    const lib_iq_data_arr_t& x = b.get_iq_data();
    // Ramp up, useful part, ramp down and guard in samples: 4 * 8, 148 * 8, 4 * 8 and 8.25 * 8 =
    // 66. A guard may thus be a fraction of a symbol.
    ASSERT_EQ(x.size(), 32u + 1184u + 32u + 66u);
    for (size_t k = 0; k < 1184; ++k)
        ASSERT_NEAR(std::abs(x[32 + k] - continuous[k]), 0.0, 1e-12) << k;
    const double pi = std::acos(-1.0);
    for (size_t k = 0; k < 32; ++k) {
        // The ramp is sampled at half steps, so it touches neither 0 nor 1: the factor s * s runs
        // from about 0.0006 at k = 0 to about 0.9994 at k = 31.
        const double s = std::sin(pi * (double(k) + 0.5) / 64.0);
        // The ramp repeats the first symbol, four times here. Without a filter it is non-zero just
        // at k = 0, 8, 16 and 24.
        const lib_cplx_t first = k % 8 == 0 ? continuous[0] : lib_cplx_t();
        EXPECT_NEAR(std::abs(x[k] - first * s * s), 0.0, 1e-12) << k;
        const lib_cplx_t last = k % 8 == 0 ? continuous[1184 - 8] : lib_cplx_t();
        // The way down mirrors the way up: 31 - k makes the factor start near 1 beside the useful
        // part and end near 0 beside the guard.
        const double d = std::sin(pi * (double(31 - k) + 0.5) / 64.0);
        EXPECT_NEAR(std::abs(x[32 + 1184 + k] - last * d * d), 0.0, 1e-12) << k;
    }
    for (size_t k = 32 + 1184 + 32; k < x.size(); ++k)
        ASSERT_EQ(x[k], lib_cplx_t()) << k;
}

TEST(lib_frame, slots_take_their_levels_and_off_slots_are_silent)
{
    lib_modulation_config_t c = qpsk(100, 4);
    c.filter = {PLIB_FILTER_ROOT_COSINE, 0.35, 16};
    c.frame.enable = true;
    std::string reason;
    ASSERT_TRUE(lib_frame_text_t::read_fields("payload symbols=200 bits=pn15", c.frame.fields, reason));
    ASSERT_TRUE(
        lib_frame_text_t::read_slots("on, on:-3, off, on:-6, on:-10, off, on:-1, on", c.frame.slot_list, reason));
    c.frame.ramp = 4;
    c.frame.guard = 16;
    lib_iq_waveform_t w;
    ASSERT_TRUE(w.set_modulation_config(c));
    w.generate_samples();
    ASSERT_TRUE(w.frame_layout() != nullptr) << w.frame_error();
    const lib_iq_data_arr_t& x = w.get_iq_data();
    // Ramp, 200 symbols of 4 samples, ramp and guard, 896 samples in all. The length comes from
    // the payload field, not from the 100 symbols of the design, and off slots take up their full
    // time too.
    const uint64_t slot = 16 + 800 + 16 + 64;
    ASSERT_EQ(x.size(), 8 * slot);
    // Levels in dB relative to full; the positive value 1 marks an off slot, which cannot clash
    // since a level is at most 0.
    const double levels[] = {0, -3, 1, -6, -10, 1, -1, 0};
    double ref = 0;
    for (int s = 0; s < 8; ++s) {
        double p = 0;
        // Power is summed over the useful part alone, as the ramps would pull the mean down.
        for (uint64_t k = s * slot + 16; k < s * slot + 16 + 800; ++k)
            p += std::norm(x[size_t(k)]);
        // The tiny addend keeps the logarithm finite in a silent slot, which comes out at -3000
        // dB.
        const double db = 10 * std::log10(p / 800 + 1e-300);
        if (s == 0)
            ref = db;
        if (levels[s] > 0)
            EXPECT_LT(db, -100.0) << s;
        else
            EXPECT_NEAR(db - ref, levels[s], 0.05) << s;
    }
}

TEST(lib_frame, markers_follow_their_rules_to_the_sample)
{
    lib_modulation_config_t c = qpsk(100, 4);
    c.frame.enable = true;
    std::string reason;
    ASSERT_TRUE(lib_frame_text_t::read_fields("preamble symbols=8 bits=pattern:10 map=BPSK; payload symbols=40",
                                              c.frame.fields, reason));
    c.frame.ramp = 2;
    c.frame.guard = 10;
    ASSERT_TRUE(lib_frame_text_t::read_marker("restart:3", 0, c.frame.markers[0], reason));
    ASSERT_TRUE(lib_frame_text_t::read_marker("burst; delay=-2; purpose=burst", 1, c.frame.markers[1], reason));
    ASSERT_TRUE(lib_frame_text_t::read_marker("field:preamble; polarity=negative", 2, c.frame.markers[2], reason));
    ASSERT_TRUE(lib_frame_text_t::read_marker("list:0:1,5:0,200:1", 3, c.frame.markers[3], reason));
    lib_iq_waveform_t w;
    ASSERT_TRUE(w.set_modulation_config(c));
    w.generate_samples();
    ASSERT_TRUE(w.frame_layout() != nullptr) << w.frame_error();
    const lib_frame_layout_t& l = *w.frame_layout();
    // Ramp 2 * 4, fields (8 + 40) * 4, ramp 2 * 4 and guard 10 * 4 make 248 samples, with one
    // marker byte for each.
    const size_t n = 8 + 192 + 8 + 40;
    ASSERT_EQ(l.markers.size(), n);
    EXPECT_EQ(l.channels_used, 0x0F);
    EXPECT_EQ(l.purposes[1], lib_marker_purpose_t::BURST);
    for (size_t i = 0; i < n; ++i) {
        const bool restart = i < 3;
        // The delay of -2 moves both edges two samples early, so the marker is high from 6 to 197
        // instead of from 8 to 199.
        const bool burst = i >= 8 - 2 && i < 8 + 192 - 2;
        // Negative polarity inverts the whole channel: it is low during the preamble, samples 8 to
        // 39, and high elsewhere, in ramps and guard too.
        const bool preamble = !(i >= 8 && i < 8 + 32);
        const bool listed = i < 5 || i >= 200;
        // Channel number is bit number in the byte. Shifts bind tighter than |, so sample 0 gives
        // 1 | 0 | 4 | 8 = 13.
        const uint8_t want = uint8_t(restart | burst << 1 | preamble << 2 | listed << 3);
        ASSERT_EQ(l.markers[i], want) << i;
    }
    // A list whose last transition sets the channel holds it round the loop's end.
    ASSERT_TRUE(lib_frame_text_t::read_marker("list:10:0,240:1", 3, c.frame.markers[3], reason));
    // A changed marker needs the configuration set and the samples generated again; the layout is
    // then fetched anew rather than read through l.
    ASSERT_TRUE(w.set_modulation_config(c));
    w.generate_samples();
    EXPECT_EQ(w.frame_layout()->markers[0] >> 3 & 1, 1);
    EXPECT_EQ(w.frame_layout()->markers[10] >> 3 & 1, 0);
    EXPECT_EQ(w.frame_layout()->markers[245] >> 3 & 1, 1);
}

TEST(lib_frame, crc_and_pilots_are_where_the_field_says)
{
    lib_modulation_config_t c = qpsk(100, 2);
    c.frame.enable = true;
    std::string reason;
    ASSERT_TRUE(lib_frame_text_t::read_fields("payload symbols=36 bits=pn9 map=BPSK crc=16 pilots=4 pilot=0:1",
                                              c.frame.fields, reason));
    lib_iq_waveform_t w;
    ASSERT_TRUE(w.set_modulation_config(c));
    w.generate_samples();
    ASSERT_TRUE(w.frame_layout() != nullptr) << w.frame_error();
    const lib_frame_layout_t& l = *w.frame_layout();
    ASSERT_EQ(l.first_bits.size(), 1u);
    const lib_bit_arr_t& bits = l.first_bits[0].second;
    ASSERT_EQ(bits.size(), 36u);
    // The 36 BPSK symbols carry 36 bits, the CRC taking the last 16 and covering the 20 before it.
    // Pilots are not among these bits.
    EXPECT_EQ(lib_crc_t::compute(16, bits.data(), 20), [&] {
        uint32_t v = 0;
        for (size_t i = 20; i < 36; ++i)
            v = 2 * v + bits[i];
        return v;
    }());
    const lib_iq_data_arr_t& x = w.get_iq_data();
    // One pilot follows each 4 data symbols, so 36 symbols gain 9 pilots, the last one closing the
    // field.
    ASSERT_EQ(x.size(), (36u + 9u) * 2u);
    // Every fifth symbol is the pilot (0, 1) at the field's scale; the others are on the real axis.
    const double scale = std::abs(x[0]);
    // Symbol 0 is data, which is why its magnitude can serve as the scale; pilots are symbols 4, 9
    // and so on up to 44.
    for (size_t s = 0; s < 45; ++s) {
        const lib_cplx_t v = x[2 * s];
        if (s % 5 == 4)
            EXPECT_NEAR(std::abs(v - lib_cplx_t(0, scale)), 0.0, 1e-12) << s;
        else
            EXPECT_NEAR(v.imag(), 0.0, 1e-12) << s;
    }
}
