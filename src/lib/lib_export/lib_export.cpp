#include "lib_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

lib_export_t::length_plan_t lib_export_t::plan_length(uint64_t length, const lib_export_profile_t& p)
{
    length_plan_t plan;
    if (length == 0) {
        plan.error = "the design has no samples";
        return plan;
    }
    const uint64_t g = std::max<uint32_t>(p.granularity, 1);
    const uint64_t fits = g / std::gcd(length, g);  // the fewest repetitions that meet the granularity
    uint64_t k = fits;
    if (k * length < p.minimum)
        k = fits * ((p.minimum + fits * length - 1) / (fits * length));
    const bool within_maximum = p.maximum == 0 || k * length <= p.maximum;
    using policy_t = lib_export_profile_t::length_policy_t;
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

int16_t lib_export_t::native_code(double x)
{
    if (std::isnan(x))
        x = 0.0;
    const double v = std::floor(x * 32768.0 + 0.5) - 1.0;
    return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, v)));
}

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

namespace {

// Writes one word of `bytes` bytes at out in the profile's byte order.
inline void store(uint8_t* out, uint32_t bits, size_t bytes, bool big_endian)
{
    for (size_t b = 0; b < bytes; ++b)
        out[b] = static_cast<uint8_t>(bits >> (8 * (big_endian ? bytes - 1 - b : b)));
}

}  // namespace

lib_export_t::encoded_t lib_export_t::encode(const lib_iq_data_arr_t& x, uint32_t repetitions,
                                             const lib_export_profile_t& p)
{
    using word_t = lib_export_profile_t::word_t;
    using layout_t = lib_export_profile_t::layout_t;
    encoded_t e;
    const size_t n = x.size();
    const double backoff = std::pow(10.0, -p.headroom_db / 20.0);
    const bool is_float = p.word == word_t::FLOAT32;
    const bool native = !is_float && p.coding == lib_export_profile_t::coding_t::NATIVE;
    const double full_scale = is_float ? 1.0 : static_cast<double>(p.full_scale);
    const double scale = full_scale * backoff;
    const size_t word_bytes = lib_export_t::word_bytes(p);
    const size_t period = n * sample_bytes(p);
    e.bytes.resize(period * repetitions);
    // Where component c of sample j goes in the first period.
    const size_t q_at = p.layout == layout_t::I_THEN_Q ? n * static_cast<size_t>(repetitions) * word_bytes : 0;
    const auto place = [&](size_t j, int c) -> uint8_t* {
        if (p.layout == layout_t::INTERLEAVED)
            return e.bytes.data() + (2 * j + static_cast<size_t>(c)) * word_bytes;
        return e.bytes.data() + (c == 0 ? 0 : q_at) + j * word_bytes;
    };
    const bool with_q = p.layout != layout_t::REAL_ONLY;
    double sum = 0.0, peak = 0.0;  // the mean power of the samples, the largest |I| or |Q|
    uint64_t clipped = 0;
    for (size_t j = 0; j < n; ++j) {
        const double parts[2] = {x[j].real(), x[j].imag()};
        for (int c = 0; c < 2; ++c) {
            double v = 0.0;
            uint32_t bits = 0;
            if (is_float) {
                const double f = parts[c] * backoff;
                clipped += std::fabs(f) > 1.0;
                const float stored = static_cast<float>(f);
                std::memcpy(&bits, &stored, sizeof bits);
                v = f;
            } else if (native) {
                const int16_t coded = native_code(parts[c]);
                clipped += std::fabs(parts[c]) > 1.0;
                bits = static_cast<uint16_t>(coded);
                v = coded + 1.0;  // what it stands for
            } else {
                bool over = false;
                const int32_t coded = code(parts[c], scale, p.full_scale, over);
                clipped += over;
                bits = static_cast<uint32_t>(coded) << p.shift;
                v = coded;
            }
            sum += v * v;
            peak = std::max(peak, std::fabs(v));
            if (c == 0 || with_q)
                store(place(j, c), bits, word_bytes, p.big_endian);
        }
    }
    e.clipped = clipped * repetitions;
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
    const double to_fs = is_float ? 1.0 : native ? 32768.0 : full_scale;
    const double rms = n > 0 ? std::sqrt(sum / static_cast<double>(n)) / to_fs : 0.0;
    const double top = peak / to_fs;
    const double silent = -std::numeric_limits<double>::infinity();
    e.rms_dbfs = rms > 0 ? 20.0 * std::log10(rms) : silent;
    e.peak_dbfs = top > 0 ? 20.0 * std::log10(top) : silent;
    return e;
}
