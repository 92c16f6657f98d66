// Export coding and lengths, read back by hand (not by any reader of ours).

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <random>

#include "lib_export.h"

namespace {

using profile_t = lib_export_profile_t;

// Fields not passed here keep the defaults of the profile type; the tests change policy, headroom,
// coding or markers on the returned copy.
profile_t int16_profile(bool big_endian, int shift, int32_t full_scale, uint32_t granularity, uint32_t minimum)
{
    profile_t p;
    p.big_endian = big_endian;
    p.shift = shift;
    p.full_scale = full_scale;
    p.granularity = granularity;
    p.minimum = minimum;
    return p;
}

int16_t word_at(const std::vector<uint8_t>& b, size_t i, bool big_endian)
{
    // The order of the bytes is spelled out, so the result does not depend on the machine running
    // the test. Bytes FF F8 read big-endian give 0xFFF8, which the signed cast turns into -8.
    const uint16_t u = big_endian ? uint16_t(b[2 * i] << 8 | b[2 * i + 1]) : uint16_t(b[2 * i + 1] << 8 | b[2 * i]);
    return static_cast<int16_t>(u);
}

}  // namespace

TEST(lib_export, lengths_are_the_fewest_whole_repetitions_that_fit)
{
    // The length classes of common instruments, against a search over every k.
    const std::pair<uint32_t, uint32_t> classes[] = {{2, 60},   {4, 60},   {8, 512}, {64, 320},
                                                     {48, 240}, {24, 120}, {1, 1}};
    // A fixed seed, so a length that fails comes up again on the next run.
    std::mt19937 rng(11);
    std::uniform_int_distribution<uint64_t> lengths(1, 200000);
    for (const auto& [g, minimum] : classes)
        for (int trial = 0; trial < 200; ++trial) {
            // Lengths 1, 2 and 3 come first because they are shorter than most of the
            // granularities and need many repetitions.
            const uint64_t n = trial < 3 ? uint64_t(trial + 1) : lengths(rng);
            const profile_t p = int16_profile(false, 0, 32767, g, minimum);
            const auto plan = lib_export_t::plan_length(n, p);
            // Zero stands for "no count fits". The loop stops at the first hit, hence at the
            // smallest k: for n = 3, G = 8 and minimum 512, k must be a multiple of 8 and at least
            // 171, giving 176 repetitions and 528 samples.
            uint64_t want = 0;
            for (uint64_t k = 1; k <= lib_export_t::MOST_REPETITIONS && want == 0; ++k)
                if ((k * n) % g == 0 && k * n >= minimum)
                    want = k;
            ASSERT_EQ(plan.ok, want != 0) << n << " G " << g;
            if (!plan.ok)
                continue;
            EXPECT_EQ(plan.repetitions, want) << n << " G " << g;
            EXPECT_EQ(plan.samples % g, 0u);
            EXPECT_GE(plan.samples, minimum);
            EXPECT_EQ(plan.samples, want * n);
        }
    // Refusals say why.
    profile_t strict = int16_profile(false, 0, 32767, 8, 512);
    // ERROR takes a length only as it stands: 1024 is 128 times 8 and above 512, while 1001 is
    // odd.
    strict.policy = profile_t::length_policy_t::ERROR;
    EXPECT_TRUE(lib_export_t::plan_length(1024, strict).ok);
    EXPECT_NE(lib_export_t::plan_length(1001, strict).error.find("do not fit"), std::string::npos);
    strict.policy = profile_t::length_policy_t::REPEAT;
    strict.maximum = 2000;
    // 1001 shares no factor with 8, so the fewest repetitions are 8, and 8008 samples exceed the
    // maximum.
    EXPECT_NE(lib_export_t::plan_length(1001, strict).error.find("maximum of 2000"), std::string::npos);
    // A maximum of 0 sets no limit; the 65 536 samples accepted below depend on that.
    strict.maximum = 0;
    strict.granularity = 512;
    strict.minimum = 65536;  // one sample needs 65 536 repetitions
    EXPECT_NE(lib_export_t::plan_length(1, strict).error.find("beyond 4096 repetitions"), std::string::npos);
    EXPECT_TRUE(lib_export_t::plan_length(16, strict).ok);  // 4 096 of them
    profile_t pad = int16_profile(false, 0, 32767, 4, 1);
    pad.policy = profile_t::length_policy_t::PAD;
    EXPECT_NE(lib_export_t::plan_length(3, pad).error.find("guard interval"), std::string::npos);
    EXPECT_FALSE(lib_export_t::plan_length(0, pad).ok);
}

TEST(lib_export, known_codes_in_every_word_shift_and_byte_order)
{
    // A ramp over the whole range, headroom 0: code = round(x * full scale), clipped.
    lib_iq_data_arr_t ramp;
    // Q has half the size and the opposite sign of I, so swapped components or a lost sign would
    // show.
    for (int k = -8; k <= 8; ++k)
        ramp.emplace_back(k / 8.0, -k / 8.0 * 0.5);
    ramp.emplace_back(1.5, -2.0);  // beyond full scale: clipped, and counted
    struct row_t {
        bool big_endian;
        int shift;
        int32_t full_scale;
    };
    // Each full scale still fits 16 bits once shifted: 2047 * 16 = 32752, 8191 * 4 = 32764, 16383
    // * 2 = 32766.
    for (const row_t& r : {row_t{false, 0, 32767}, row_t{true, 0, 32767}, row_t{true, 4, 2047}, row_t{false, 2, 8191},
                           row_t{true, 1, 16383}}) {
        const profile_t p = int16_profile(r.big_endian, r.shift, r.full_scale, 1, 1);
        const auto e = lib_export_t::encode(ramp, 2, p);
        ASSERT_EQ(e.bytes.size(), ramp.size() * 4 * 2);
        for (size_t j = 0; j < ramp.size(); ++j) {
            // Clipping comes before scaling, and halves round away from zero. With full scale 2047
            // and shift 4, 1/8 gives 255.875, code 256, word 4096.
            const double want_i = std::max(-1.0, std::min(1.0, ramp[j].real())) * r.full_scale;
            const double want_q = std::max(-1.0, std::min(1.0, ramp[j].imag())) * r.full_scale;
            EXPECT_EQ(word_at(e.bytes, 2 * j, r.big_endian), int(std::round(want_i)) * (1 << r.shift)) << j;
            EXPECT_EQ(word_at(e.bytes, 2 * j + 1, r.big_endian), int(std::round(want_q)) * (1 << r.shift)) << j;
            // The second repetition is the first again.
            EXPECT_EQ(word_at(e.bytes, 2 * (ramp.size() + j), r.big_endian), word_at(e.bytes, 2 * j, r.big_endian));
        }
        // Only the sample beyond full scale counts; the ramp's ends at exactly -1 and 1 do not.
        EXPECT_EQ(e.clipped, 2u * 2u);  // two components, twice
    }
    // int8, I then Q, real only, float32.
    profile_t p8;
    p8.word = profile_t::word_t::INT8;
    p8.full_scale = 127;
    p8.layout = profile_t::layout_t::I_THEN_Q;
    const auto e8 = lib_export_t::encode({{0.5, -0.25}, {-1.0, 1.0}}, 2, p8);
    EXPECT_EQ(e8.bytes, (std::vector<uint8_t>{64, 0x81, 64, 0x81, 0xE0, 127, 0xE0, 127}));
    profile_t real = p8;
    real.layout = profile_t::layout_t::REAL_ONLY;
    EXPECT_EQ(lib_export_t::encode({{0.5, -0.25}}, 3, real).bytes, (std::vector<uint8_t>{64, 64, 64}));
    profile_t f32;
    f32.word = profile_t::word_t::FLOAT32;
    f32.big_endian = true;
    const auto ef = lib_export_t::encode({{1.0, -0.5}}, 1, f32);
    EXPECT_EQ(ef.bytes, (std::vector<uint8_t>{0x3F, 0x80, 0, 0, 0xBF, 0, 0, 0}));
}

TEST(lib_export, levels_headroom_and_no_offset_line)
{
    // A looped tone of 1 000 samples at full scale.
    const size_t n = 1000;
    lib_iq_data_arr_t tone(n);
    // 37 whole cycles fit the loop, so the tone itself sums to zero and any DC found later comes
    // from the coding.
    for (size_t j = 0; j < n; ++j)
        tone[j] = std::polar(1.0, 2 * M_PI * 37.0 * double(j) / double(n));
    profile_t p = int16_profile(false, 0, 32767, 1, 1);
    p.headroom_db = 6.0;
    const auto e = lib_export_t::encode(tone, 1, p);
    // The level from the words themselves.
    double sum = 0, peak = 0;
    std::vector<std::complex<double>> z(n);
    for (size_t j = 0; j < n; ++j) {
        z[j] = {word_at(e.bytes, 2 * j, false) / 32767.0, word_at(e.bytes, 2 * j + 1, false) / 32767.0};
        sum += std::norm(z[j]);
        peak = std::max({peak, std::fabs(z[j].real()), std::fabs(z[j].imag())});
    }
    EXPECT_NEAR(e.rms_dbfs, 10 * std::log10(sum / n), 0.01);
    EXPECT_NEAR(e.peak_dbfs, 20 * std::log10(peak), 0.01);
    EXPECT_NEAR(e.peak_dbfs, -6.0, 0.01);
    EXPECT_EQ(e.clipped, 0u);
    // Symmetric coding leaves no DC line (the native file's -1 LSB would be at -84 dBc here).
    const std::complex<double> dc = std::accumulate(z.begin(), z.end(), std::complex<double>()) / double(n);
    // The DC line is measured against the tone's amplitude of about 0.5; the 1e-300 keeps the
    // logarithm finite if the sum is exactly zero.
    EXPECT_LT(20 * std::log10(std::abs(dc) + 1e-300) - 20 * std::log10(0.5), -90.0);
    profile_t native = p;
    native.coding = profile_t::coding_t::NATIVE;
    native.headroom_db = 0;
    const auto en = lib_export_t::encode({{0.0, 0.5}, {1.0, -1.0}}, 1, native);
    // Native coding uses the whole range from -32768 to 32767, so zero lands on -1 rather than 0.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(word_at(en.bytes, i, false), (std::vector<int>{-1, 16383, 32767, -32768})[i]) << i;
    // Silence has no power, and its level is minus infinity rather than an error.
    EXPECT_EQ(lib_export_t::encode({{0.0, 0.0}}, 1, p).rms_dbfs, -HUGE_VAL);
}

TEST(lib_export, markers_go_to_the_bits_the_profile_names_and_none_is_dropped)
{
    // A ramp of known codes, a marker at sample 0 and others after it, in big- and
    // little-endian words with the shift leaving two bits free.
    const size_t n = 16;
    lib_iq_data_arr_t x(n);
    std::vector<uint8_t> marks(n, 0);
    for (size_t j = 0; j < n; ++j) {
        x[j] = {(static_cast<double>(j) - 8.0) / 8191.0, -(static_cast<double>(j) - 8.0) / 8191.0};
        marks[j] = static_cast<uint8_t>((j == 0 ? 1 : 0) | (j % 3 == 0 ? 2 : 0));
    }
    for (bool big : {false, true}) {
        profile_t p = int16_profile(big, 2, 8191, 1, 1);
        p.markers = profile_t::marker_storage_t::LOW_BITS;
        p.marker_bits = {{0, 0, 0}, {1, 1, 1}};  // marker 1 in bit 0 of I, marker 2 in bit 1 of Q
        const auto e = lib_export_t::encode(x, 2, p, marks);
        for (size_t i = 0; i < 2 * n; ++i) {
            const size_t j = i % n;
            const int16_t wi = word_at(e.bytes, 2 * i, big), wq = word_at(e.bytes, 2 * i + 1, big);
            // The shift drops the marker bits without disturbing a negative code: -8 with marker 1
            // is stored as -32 + 1 = -31, and -31 >> 2 is -8 again.
            EXPECT_EQ(wi >> 2, static_cast<int>(j) - 8) << i;
            EXPECT_EQ(wq >> 2, 8 - static_cast<int>(j)) << i;
            EXPECT_EQ(wi & 3, marks[j] & 1) << i;
            EXPECT_EQ(wq & 3, marks[j] & 2) << i;
        }
        EXPECT_EQ(lib_export_t::marker_refusal(marks, p), "");
        marks[5] |= 8;  // marker 4 has no bit here
        EXPECT_EQ(lib_export_t::marker_refusal(marks, p), "the design has marker 4, which the profile  has no bit for");
        // Takes marker 4 away again, or the second byte order would start with marks the profile
        // must refuse.
        marks[5] &= 7;
    }
    profile_t bytes = int16_profile(false, 0, 32767, 1, 1);
    bytes.markers = profile_t::marker_storage_t::BYTE_FILE;
    const auto e = lib_export_t::encode(x, 3, bytes, marks);
    ASSERT_EQ(e.marker_bytes.size(), 3 * n);
    // Markers repeat along with the samples, one whole byte each.
    for (size_t i = 0; i < 3 * n; ++i)
        EXPECT_EQ(e.marker_bytes[i], marks[i % n]);
    bytes.markers = profile_t::marker_storage_t::NONE;
    EXPECT_NE(lib_export_t::marker_refusal(marks, bytes).find("marker 1, 2, which the profile  cannot store"),
              std::string::npos);
    // A profile without marker storage is refused only when some marker is actually set.
    EXPECT_EQ(lib_export_t::marker_refusal(std::vector<uint8_t>(n, 0), bytes), "");
}
