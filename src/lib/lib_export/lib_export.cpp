/*
 * Turns one period of a design into the bytes an instrument profile asks for. Planning works out
 * how many whole repetitions satisfy the profile's length rules, and a separate check names the
 * marker channels the profile has no place for; encode calls neither, so a caller has to consult
 * both beforehand. Encoding codes a single period through one coder_t, which gathers clipping and
 * level figures as it goes, then fills the remaining repetitions by copying bytes.
 */
#include "lib_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

// Works in whole blocks of `fits` repetitions, so meeting the minimum can't undo the granularity.
// Refusals leave ok false and put the reason in error.
lib_export_t::length_plan_t lib_export_t::plan_length(uint64_t length, const lib_export_profile_t& p)
{
    length_plan_t plan;
    if (length == 0) {
        plan.error = "the design has no samples";
        return plan;
    }
    const uint64_t g = std::max<uint32_t>(p.granularity, 1);
    // For 1000 samples and a granularity of 16, the gcd is 8 and fits is 2. A minimum of 4096 then
    // needs three blocks of 2000, rounded up, so k becomes 6 and the plan 6000 samples, or 375
    // times 16.
    const uint64_t fits = g / std::gcd(length, g);  // the fewest repetitions that meet the granularity
    uint64_t k = fits;
    if (k * length < p.minimum)
        k = fits * ((p.minimum + fits * length - 1) / (fits * length));
    const bool within_maximum = p.maximum == 0 || k * length <= p.maximum;
    using policy_t = lib_export_profile_t::length_policy_t;
    // Both this policy and PAD accept a design only as it stands, with k = 1; such a design still
    // has to pass the maximum below.
    if (p.policy == policy_t::ERROR && k != 1) {
        plan.error = std::to_string(length) + " samples do not fit: the profile wants a multiple of " +
            std::to_string(g) + " of at least " + std::to_string(p.minimum) + " samples";
        return plan;
    }
    if (p.policy == policy_t::PAD && k != 1) {
        plan.error = "padding needs a guard interval at the design's end that is long enough; the design has none";
        return plan;
    }
    if (k > MOST_REPETITIONS || !within_maximum) {
        plan.error = std::to_string(length) + " samples fit only " + std::to_string(k) + " times over (" +
            std::to_string(k * length) + " samples), beyond " +
            (k > MOST_REPETITIONS ? std::to_string(MOST_REPETITIONS) + " repetitions"
                                  : "the profile's maximum of " + std::to_string(p.maximum) + " samples");
        return plan;
    }
    // k is at most MOST_REPETITIONS here, so the narrowing to 32 bits loses nothing.
    plan.ok = true;
    plan.repetitions = static_cast<uint32_t>(k);
    plan.samples = k * length;
    return plan;
}

size_t lib_export_t::word_bytes(const lib_export_profile_t& p)
{
    using word_t = lib_export_profile_t::word_t;
    return p.word == word_t::FLOAT32 ? 4 : p.word == word_t::INT8 ? 1 : 2;
}

size_t lib_export_t::sample_bytes(const lib_export_profile_t& p)
{
    return word_bytes(p) * (p.layout == lib_export_profile_t::layout_t::REAL_ONLY ? 1 : 2);
}

// The offset makes the range lopsided: 1.0 codes as 32767 and 0.0 as -1, while -1.0 gives -32769
// and saturates to -32768. A NaN is replaced before coding, so it also comes out as -1.
int16_t lib_export_t::native_code(double x)
{
    if (std::isnan(x))
        x = 0.0;
    const double v = std::floor(x * 32768.0 + 0.5) - 1.0;
    return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, v)));
}

// The limits are symmetric, so -full_scale - 1 is never produced. Clipping is judged after
// rounding: with a scale of 32767, an input of 1.00001 rounds back to 32767 and doesn't count. The
// clamp is done in double because converting an out-of-range double to an integer is undefined.
int32_t lib_export_t::code(double v, double scale, int32_t full_scale, bool& clipped)
{
    if (std::isnan(v)) {
        clipped = false;
        return 0;
    }
    const double c = std::round(v * scale);
    clipped = c > full_scale || c < -full_scale;
    return static_cast<int32_t>(std::max<double>(-full_scale, std::min<double>(full_scale, c)));
}

uint8_t lib_export_t::channels_used(const std::vector<uint8_t>& markers)
{
    uint8_t used = 0;
    for (uint8_t m : markers)
        used |= m;
    return used & 0x0F;
}

std::string lib_export_t::marker_refusal(const std::vector<uint8_t>& markers, const lib_export_profile_t& p)
{
    using storage_t = lib_export_profile_t::marker_storage_t;
    const uint8_t used = channels_used(markers);
    if (used == 0 || p.markers == storage_t::BYTE_FILE || p.markers == storage_t::COLUMNS ||
        p.markers == storage_t::ANNOTATIONS)
        return std::string();
    // Bit m of kept means some low bit carries channel m. The message counts channels from 1, so
    // used = 0101 with only marker 0 mapped reports marker 3.
    uint8_t kept = 0;
    if (p.markers == storage_t::LOW_BITS)
        for (const auto& b : p.marker_bits)
            kept |= static_cast<uint8_t>(1u << b.marker);
    std::string lost;
    for (int m = 0; m < 4; ++m)
        if ((used >> m & 1) != 0 && (kept >> m & 1) == 0)
            lost += (lost.empty() ? "" : ", ") + std::to_string(m + 1);
    if (lost.empty())
        return std::string();
    return "the design has marker " + lost + ", which the profile " + p.name +
        (p.markers == storage_t::NONE ? " cannot store (it keeps no markers)" : " has no bit for");
}

namespace {

// One word of B bytes in the profile's byte order.
template <size_t B, bool BIG> inline void store(uint8_t* out, uint32_t bits)
{
    // Bits above the word's B bytes fall away, which trims the sign extension of negative codes.
    // For B = 2, 0x1234 is stored as 12 34 when BIG and as 34 12 otherwise.
    for (size_t b = 0; b < B; ++b)
        out[b] = static_cast<uint8_t>(bits >> (8 * (BIG ? B - 1 - b : b)));
}

enum class coding_mode_t { FLOAT, NATIVE, SYMMETRIC };

struct coder_t {
    coding_mode_t mode;
    double backoff;
    double scale;
    int32_t full_scale;
    int shift;
    double sum = 0.0;  // of the coded values' squares, and the largest of them
    double peak = 0.0;
    uint64_t clipped = 0;

    // The word's bits of one component.
    inline uint32_t bits(double part)
    {
        double v = 0.0;
        uint32_t out = 0;
        if (mode == coding_mode_t::FLOAT) {
            const double f = part * backoff;
            clipped += std::fabs(f) > 1.0;
            // Values beyond 1.0 are counted but stored unlimited, since a float can hold them.
            const float stored = static_cast<float>(f);
            std::memcpy(&out, &stored, sizeof out);
            v = f;
        } else if (mode == coding_mode_t::NATIVE) {
            const int16_t coded = lib_export_t::native_code(part);
            clipped += std::fabs(part) > 1.0;
            out = static_cast<uint16_t>(coded);
            // Adding 1 undoes the native offset, so silence measures as zero rather than as a
            // level of one code.
            v = coded + 1.0;  // what it stands for
        } else {
            bool over = false;
            const int32_t coded = lib_export_t::code(part, scale, full_scale, over);
            clipped += over;
            out = static_cast<uint32_t>(coded) << shift;
            v = coded;
        }
        sum += v * v;
        peak = std::max(peak, std::fabs(v));
        return out;
    }
};

// The first period: sample j's I word at base + j*step, its Q word q_off further on.
template <size_t B, bool BIG>
void code_period(const lib_iq_data_arr_t& x, uint8_t* base, size_t step, size_t q_off, bool with_q, coder_t& c,
                 const std::vector<uint8_t>& markers, const lib_export_profile_t& p)
{
    const bool low_bits = !markers.empty() && p.markers == lib_export_profile_t::marker_storage_t::LOW_BITS;
    for (size_t j = 0; j < x.size(); ++j) {
        uint32_t w[2] = {c.bits(x[j].real()), c.bits(x[j].imag())};
        // OR can only set bits, so each marker bit must lie below the shift, where the code has
        // left zeros.
        if (low_bits)
            for (const auto& mb : p.marker_bits)
                w[mb.word] |= static_cast<uint32_t>((markers[j] >> mb.marker) & 1) << mb.bit;
        uint8_t* at = base + j * step;
        store<B, BIG>(at, w[0]);
        if (with_q)
            store<B, BIG>(at + q_off, w[1]);
    }
}

using code_fn_t = void (*)(const lib_iq_data_arr_t&, uint8_t*, size_t, size_t, bool, coder_t&,
                           const std::vector<uint8_t>&, const lib_export_profile_t&);

// Picks the instantiation once per encode, keeping word size and byte order out of the sample
// loop. Single bytes have no order, so big_endian is ignored for them.
code_fn_t code_fn(size_t word_bytes, bool big_endian)
{
    switch (word_bytes) {
    case 1: return code_period<1, false>;
    case 4: return big_endian ? code_period<4, true> : code_period<4, false>;
    default: return big_endian ? code_period<2, true> : code_period<2, false>;
    }
}

}  // namespace

lib_export_t::encoded_t lib_export_t::encode(const lib_iq_data_arr_t& x, uint32_t repetitions,
                                             const lib_export_profile_t& p, const std::vector<uint8_t>& markers)
{
    using word_t = lib_export_profile_t::word_t;
    using layout_t = lib_export_profile_t::layout_t;
    encoded_t e;
    const size_t n = x.size();
    const bool is_float = p.word == word_t::FLOAT32;
    const bool native = !is_float && p.coding == lib_export_profile_t::coding_t::NATIVE;
    const double full_scale = is_float ? 1.0 : static_cast<double>(p.full_scale);
    coder_t c{is_float     ? coding_mode_t::FLOAT
                  : native ? coding_mode_t::NATIVE
                           : coding_mode_t::SYMMETRIC,
              std::pow(10.0, -p.headroom_db / 20.0), 0.0, p.full_scale, p.shift};
    c.scale = full_scale * c.backoff;
    const size_t word_bytes = lib_export_t::word_bytes(p);
    const size_t period = n * sample_bytes(p);
    e.bytes.resize(period * repetitions);
    const std::vector<uint8_t> none;
    // Markers count only with exactly one byte per sample of the period; any other length selects
    // the empty vector, as the default argument does.
    const std::vector<uint8_t>& marks = markers.size() == n ? markers : none;
    // Interleaved: I, Q, I, Q ...; I then Q: every I of every repetition, then every Q.
    const bool interleaved = p.layout == layout_t::INTERLEAVED;
    const size_t step = interleaved ? 2 * word_bytes : word_bytes;
    const size_t q_at = p.layout == layout_t::I_THEN_Q ? n * static_cast<size_t>(repetitions) * word_bytes : 0;
    code_fn(word_bytes, p.big_endian)(x, e.bytes.data(), step, interleaved ? word_bytes : q_at,
                                      p.layout != layout_t::REAL_ONLY, c, marks, p);
    // Only one period went through the coder, so its count is multiplied up; RMS and peak are the
    // same however often the period repeats.
    e.clipped = c.clipped * repetitions;
    // The other repetitions copy the first: every I of them, then (I then Q) every Q.
    if (p.layout == layout_t::I_THEN_Q) {
        const size_t block = n * word_bytes;
        for (uint32_t r = 1; r < repetitions; ++r) {
            std::memcpy(e.bytes.data() + r * block, e.bytes.data(), block);
            std::memcpy(e.bytes.data() + q_at + r * block, e.bytes.data() + q_at, block);
        }
    } else {
        for (uint32_t r = 1; r < repetitions; ++r)
            std::memcpy(e.bytes.data() + r * period, e.bytes.data(), period);
    }
    if (!marks.empty() && p.markers == lib_export_profile_t::marker_storage_t::BYTE_FILE) {
        e.marker_bytes.resize(n * repetitions);
        for (uint32_t r = 0; r < repetitions; ++r)
            for (size_t j = 0; j < n; ++j)
                e.marker_bytes[r * n + j] = marks[j] & 0x0F;
    }
    const double to_fs = is_float ? 1.0 : native ? 32768.0 : full_scale;
    const double rms = n > 0 ? std::sqrt(c.sum / static_cast<double>(n)) / to_fs : 0.0;
    const double top = c.peak / to_fs;
    const double silent = -std::numeric_limits<double>::infinity();
    e.rms_dbfs = rms > 0 ? 20.0 * std::log10(rms) : silent;
    e.peak_dbfs = top > 0 ? 20.0 * std::log10(top) : silent;
    return e;
}
