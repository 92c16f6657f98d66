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

void lib_export_t::put_word(std::vector<uint8_t>& out, int32_t word, const lib_export_profile_t& p)
{
    if (p.word == lib_export_profile_t::word_t::INT8) {
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(word)));
        return;
    }
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(word));
    const uint8_t lo = static_cast<uint8_t>(u & 0xFF), hi = static_cast<uint8_t>(u >> 8);
    if (p.big_endian) {
        out.push_back(hi);
        out.push_back(lo);
    } else {
        out.push_back(lo);
        out.push_back(hi);
    }
}

void lib_export_t::put_float(std::vector<uint8_t>& out, float v, bool big_endian)
{
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (big_endian ? 24 - 8 * i : 8 * i)));
}

lib_export_t::encoded_t lib_export_t::encode(const lib_iq_data_arr_t& x, uint32_t repetitions,
                                             const lib_export_profile_t& p)
{
    using word_t = lib_export_profile_t::word_t;
    using layout_t = lib_export_profile_t::layout_t;
    encoded_t e;
    const size_t n = x.size();
    const double backoff = std::pow(10.0, -p.headroom_db / 20.0);
    const bool is_float = p.word == word_t::FLOAT32;
    const double full_scale = is_float ? 1.0 : static_cast<double>(p.full_scale);
    const double scale = full_scale * backoff;
    // Each sample's two coded components, once: the repetitions copy them.
    std::vector<int32_t> codes(is_float ? 0 : 2 * n);
    std::vector<float> floats(is_float ? 2 * n : 0);
    double sum = 0.0, peak = 0.0;  // the mean power of the samples, the largest |I| or |Q|
    for (size_t j = 0; j < n; ++j) {
        const double parts[2] = {x[j].real(), x[j].imag()};
        double mag2 = 0.0;
        for (int c = 0; c < 2; ++c) {
            bool clipped = false;
            double v = 0.0;
            if (is_float) {
                const double f = parts[c] * backoff;
                clipped = std::fabs(f) > 1.0;
                floats[2 * j + c] = static_cast<float>(f);
                v = f;
            } else if (p.coding == lib_export_profile_t::coding_t::NATIVE) {
                codes[2 * j + c] = native_code(parts[c]);
                clipped = std::fabs(parts[c]) * 32768.0 > 32768.0;
                v = codes[2 * j + c] + 1.0;  // what it stands for
            } else {
                codes[2 * j + c] = code(parts[c], scale, p.full_scale, clipped);
                v = codes[2 * j + c];
            }
            e.clipped += clipped ? repetitions : 0;
            mag2 += v * v;
            peak = std::max(peak, std::fabs(v));
        }
        sum += mag2;
    }
    const double to_fs = is_float ? 1.0 : (p.coding == lib_export_profile_t::coding_t::NATIVE ? 32768.0 : full_scale);
    const double rms = n > 0 ? std::sqrt(sum / static_cast<double>(n)) / to_fs : 0.0;
    const double top = peak / to_fs;
    const double silent = -std::numeric_limits<double>::infinity();
    e.rms_dbfs = rms > 0 ? 20.0 * std::log10(rms) : silent;
    e.peak_dbfs = top > 0 ? 20.0 * std::log10(top) : silent;

    const size_t word_bytes = is_float ? 4 : (p.word == word_t::INT8 ? 1 : 2);
    const size_t per_sample = p.layout == layout_t::REAL_ONLY ? 1 : 2;
    std::vector<uint8_t> one;  // one repetition
    one.reserve(n * per_sample * word_bytes);
    const auto put = [&](size_t j, int c) {
        if (is_float)
            put_float(one, floats[2 * j + static_cast<size_t>(c)], p.big_endian);
        else
            put_word(one, static_cast<int32_t>(static_cast<uint32_t>(codes[2 * j + static_cast<size_t>(c)]) << p.shift),
                     p);
    };
    // Interleaved and real-only repeat one period; I then Q puts every repetition's I
    // before every repetition's Q.
    if (p.layout == layout_t::INTERLEAVED) {
        for (size_t j = 0; j < n; ++j) {
            put(j, 0);
            put(j, 1);
        }
    } else {
        for (size_t j = 0; j < n; ++j)
            put(j, 0);
    }
    e.bytes.reserve(one.size() * repetitions * (p.layout == layout_t::I_THEN_Q ? 2 : 1));
    for (uint32_t r = 0; r < repetitions; ++r)
        e.bytes.insert(e.bytes.end(), one.begin(), one.end());
    if (p.layout == layout_t::I_THEN_Q) {
        one.clear();
        for (size_t j = 0; j < n; ++j)
            put(j, 1);
        for (uint32_t r = 0; r < repetitions; ++r)
            e.bytes.insert(e.bytes.end(), one.begin(), one.end());
    }
    return e;
}
