/*
 * Measures how far a generated waveform's symbol samples lie from the ideal points. A design is
 * first turned into a receiver description and a list of sent points; the waveform is then read
 * once per symbol, one complex gain is fitted over all symbols, and the remaining errors are
 * summed. The result stays invalid unless every step succeeds, so callers check that flag before
 * using the figures.
 */
#include "lib_design_evm.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "lib_constellation_dpsk.h"
#include "lib_modulation_base.h"
#include "lib_window_sum.h"
#include "plib_types.h"

namespace {

// Cyclic filter centred on its middle tap, read at one sample: sum of h[k] x[m + t/2 - k].
lib_cplx_t filtered_at(const lib_iq_data_arr_t& x, const lib_real_arr_t& h, long m)
{
    const long n = static_cast<long>(x.size()), t = static_cast<long>(h.size());
    const long top = m + t / 2;  // index of x under h[0]
    // The window lies inside the samples for all but the first and last few symbols.
    if (top - (t - 1) >= 0 && top < n)
        return lib_window_sum_t::sum(h.data(), x.data() + top, t);
    // Near the ends the index wraps round the cyclic waveform. The remainder keeps the sign of a
    // negative index, hence the added n: with n = 8, m = 0 and t = 5, tap 4 asks for 2 - 4 = -2
    // and reads sample 6.
    double re = 0, im = 0;
    for (long k = 0; k < t; ++k) {
        const lib_cplx_t& v = x[static_cast<size_t>((((top - k) % n) + n) % n)];
        re += h[static_cast<size_t>(k)] * v.real();
        im += h[static_cast<size_t>(k)] * v.imag();
    }
    return {re, im};
}

lib_cplx_t received_at(const lib_iq_data_arr_t& x, const lib_design_evm_t::receiver_t& rx, long m)
{
    const long n = static_cast<long>(x.size());
    // The remainder matters for the offset Q reading, which can pass the last sample; m must not
    // be negative here.
    return rx.matched != nullptr ? filtered_at(x, *rx.matched, m) : x[static_cast<size_t>(m % n)];
}

uint32_t nearest(const lib_constellation_map_t& map, const lib_cplx_t& z)
{
    // The map must not be empty. On equal distances the earlier key wins, since only a strictly
    // smaller distance replaces it.
    uint32_t best = map.begin()->first;
    double d = INFINITY;
    for (const auto& [key, point] : map) {
        if (std::norm(z - point) < d) {
            d = std::norm(z - point);
            best = key;
        }
    }
    return best;
}

// Half the smallest distance between two points: nearer than that to the sent point, the
// decision is the sent point, and the search over the whole map can be skipped.
double decision_radius(const lib_constellation_map_t& map)
{
    // A map with a single point leaves the radius infinite, so no decision on it can count as an
    // error.
    double d = INFINITY;
    for (auto a = map.begin(); a != map.end(); ++a)
        for (auto b = std::next(a); b != map.end(); ++b)
            d = std::min(d, std::abs(a->second - b->second));
    return d / 2;
}

}  // namespace

lib_iq_data_arr_t lib_design_evm_t::symbol_samples(const lib_iq_data_arr_t& x, const receiver_t& rx)
{
    lib_iq_data_arr_t y;
    if (x.empty() || rx.ratio == 0)
        return y;
    const long n = static_cast<long>(x.size()), r = static_cast<long>(rx.ratio);
    // Rounded up, because a last partial symbol still has its instant: 10 samples at ratio 4 give
    // symbols at 0, 4 and 8.
    y.reserve(static_cast<size_t>((n + r - 1) / r));
    for (long m = 0, k = 0; m < n; m += r, ++k) {
        lib_cplx_t z = received_at(x, rx, m);
        if (rx.offset_q)
            z = {z.real(), received_at(x, rx, m + r / 2).imag()};
        if (rx.alternate_sign && k % 2 == 1)
            z = -z;
        y.push_back(z);
    }
    return y;
}

lib_design_evm_t lib_design_evm_t::measure(const lib_iq_data_arr_t& samples, const receiver_t& rx,
                                           const lib_constellation_map_t& map, const lib_symbol_arr_t& sent)
{
    lib_iq_data_arr_t ref;
    ref.reserve(sent.size());
    for (uint32_t s : sent) {
        const auto it = map.find(s);
        if (it == map.end())
            return {};
        // Taken in sending order, so that entry i lines up with symbol sample i.
        ref.push_back(it->second);
    }
    return measure_against(samples, rx, map, ref);
}

lib_design_evm_t lib_design_evm_t::measure_against(const lib_iq_data_arr_t& samples, const receiver_t& rx,
                                                   const lib_constellation_map_t& map,
                                                   const lib_iq_data_arr_t& ref)
{
    lib_design_evm_t e;
    const lib_iq_data_arr_t y = symbol_samples(samples, rx);
    // Surplus symbols on either side are left out of the figures.
    const size_t count = std::min(y.size(), ref.size());
    if (count == 0 || map.empty())
        return e;
    // One infinite or NaN value would spread through the gain into every figure, so such input
    // ends the measurement early.
    for (const auto& [key, point] : map)
        if (!std::isfinite(std::norm(point)))
            return e;
    lib_cplx_t num = 0;
    double den = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(std::norm(ref[i])) || !std::isfinite(std::norm(y[i])))
            return e;
        num += y[i] * std::conj(ref[i]);
        den += std::norm(ref[i]);
    }
    // Written as negated comparisons so that NaN fails too. A zero correlation would make the gain
    // zero, and the samples are divided by it below.
    if (!(den > 0) || !(std::norm(num) > 0))
        return e;
    const lib_cplx_t g = num / den;  // least-squares gain: min sum |y - g ref|^2
    const double radius = decision_radius(map);
    double err = 0, peak = 0;
    for (size_t i = 0; i < count; ++i) {
        const lib_cplx_t z = y[i] / g;
        const double d = std::norm(z - ref[i]);
        err += d;
        peak = std::max(peak, d);
        // A wrong decision lands on another point; the reference may differ from its map
        // point by rounding (accumulated phases), so compare within a fraction of the spacing.
        if (!(std::sqrt(d) < radius))
            e.symbol_errors += std::abs(map.at(nearest(map, z)) - ref[i]) > radius / 8 ? 1 : 0;
    }
    const double ref_power = den / static_cast<double>(count);
    e.valid = true;
    e.symbols = count;
    // The symbol count cancels out: four unit points with a summed squared error of 0.04 give
    // sqrt(0.04 / 4), or 10 %, which is -20 dB.
    e.rms_percent = 100.0 * std::sqrt(err / den);
    // The floor keeps a perfect match finite, at -300 dB.
    e.rms_db = 20.0 * std::log10(std::max(e.rms_percent / 100.0, 1e-15));
    e.peak_percent = 100.0 * std::sqrt(peak / ref_power);
    return e;
}

lib_design_evm_t::receiver_t lib_design_evm_t::receiver_of(const lib_modulation_base_t& m)
{
    const bool custom = m.get_modulator_type() == LIB_MODULATOR_CUSTOM;
    const int32_t type = static_cast<int32_t>(m.get_constellation_type());
    receiver_t rx;
    rx.ratio = m.get_oversampling_ratio();
    // The filter is borrowed, not copied: the receiver is usable only while the modulation's
    // filter data stays in place.
    rx.matched = m.get_filter_type() == PLIB_FILTER_ROOT_COSINE ? &m.get_filter_data() : nullptr;
    rx.offset_q = !custom && type == LIB_CONST_OQPSK;
    rx.alternate_sign = !custom && type == LIB_CONST_PR_ASK;
    return rx;
}

bool lib_design_evm_t::sent_points(const lib_modulation_base_t& m, lib_iq_data_arr_t& ref)
{
    const int32_t family = m.get_modulator_type();
    if (family != LIB_MODULATOR_APSK_QAM && family != LIB_MODULATOR_CUSTOM)
        return false;
    const int32_t type = static_cast<int32_t>(m.get_constellation_type());
    const bool custom = family == LIB_MODULATOR_CUSTOM;
    const lib_constellation_map_t& map = m.get_constellation_map();
    ref.clear();
    // The range test relies on the differential types having consecutive values between these two.
    if (!custom && type >= LIB_CONST_DBPSK && type <= LIB_CONST_D16PSK) {
        // The sent points follow the phase history: rebuild it from the symbols.
        const bool shifted = type == LIB_CONST_PI4_DQPSK || type == LIB_CONST_PI8_D8PSK;
        // For the shifted types only half the map's entries count as points of one symbol: a map
        // of 8 gives 4.
        const uint32_t points = static_cast<uint32_t>(shifted ? map.size() / 2 : map.size());
        if (points == 0 || m.get_symbol_arr().empty() || map.count(m.get_symbol_arr()[0]) == 0)
            return false;
        lib_constellation_dpsk_t::accumulate_phase(map, points, m.get_symbol_arr(), shifted, ref);
        return true;
    }
    ref.reserve(m.get_symbol_arr().size());
    for (uint32_t s : m.get_symbol_arr()) {
        const auto it = map.find(s);
        if (it == map.end())
            return false;
        // On failure the list may already hold some points, so it is meaningful only when true is
        // returned.
        ref.push_back(it->second);
    }
    return true;
}

lib_design_evm_t lib_design_evm_t::of_design(const lib_modulation_base_t& m)
{
    lib_iq_data_arr_t ref;
    // The default result carries valid = false.
    if (!sent_points(m, ref))
        return {};
    return measure_against(m.get_iq_data(), receiver_of(m), m.get_constellation_map(), ref);
}
