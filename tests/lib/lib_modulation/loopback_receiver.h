#pragma once
// The loop-back receiver shared by the engine's tests and the end-to-end test of the window:
// matched filter, symbol-instant sampling, least-squares gain, nearest-point decisions.

#include <cmath>

#include "lib_symbol_data.h"
#include "lib_types.h"

namespace loopback {

constexpr uint32_t RATIO = 8;

inline lib_symbol_arr_t pn9_symbols(uint32_t bits_per_symbol, uint32_t count)
{
    lib_bit_arr_t bits;
    lib_symbol_data_t::generate_pn_data(bits, 1);
    lib_symbol_arr_t symbols;
    size_t p = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t s = 0;
        for (uint32_t b = 0; b < bits_per_symbol; ++b, p = (p + 1) % bits.size())
            s = (s << 1) | bits[p];
        symbols.push_back(s);
    }
    return symbols;
}

// Cyclic matched filter centred on the middle tap, sampled at offset + k*R.
inline lib_iq_data_arr_t matched_samples(const lib_iq_data_arr_t& x, const lib_real_arr_t& h, size_t offset)
{
    const long n = static_cast<long>(x.size()), t = static_cast<long>(h.size());
    lib_iq_data_arr_t out;
    for (long m = static_cast<long>(offset); m < n; m += RATIO) {
        lib_cplx_t acc = 0;
        for (long k = 0; k < t; ++k)
            acc += h[k] * x[static_cast<size_t>((((m + t / 2 - k) % n) + n) % n)];
        out.push_back(acc);
    }
    return out;
}

inline uint32_t nearest(const lib_constellation_map_t& map, const lib_cplx_t& z)
{
    uint32_t best = 0;
    double d = INFINITY;
    for (const auto& [key, point] : map) {
        if (std::norm(z - point) < d) {
            d = std::norm(z - point);
            best = key;
        }
    }
    return best;
}

// Least-squares complex gain g minimising sum |y - g ref|^2, then the EVM of y/g.
inline double fit_and_evm(lib_iq_data_arr_t& y, const lib_iq_data_arr_t& ref)
{
    lib_cplx_t num = 0;
    double den = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        num += y[i] * std::conj(ref[i]);
        den += std::norm(ref[i]);
    }
    const lib_cplx_t g = num / den;
    double err = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        y[i] /= g;
        err += std::norm(y[i] - ref[i]);
    }
    return std::sqrt(err / den);
}

struct decided_t {
    lib_symbol_arr_t symbols;
    double evm;
};

// Fixed-point constellations (and OQPSK, PR-ASK): reference points from the expected stream.
inline decided_t demodulate_points(const lib_iq_data_arr_t& x, const lib_real_arr_t& h, int type,
                            const lib_constellation_map_t& map, const lib_symbol_arr_t& expect)
{
    lib_iq_data_arr_t y = matched_samples(x, h, 0);
    if (type == 4) {  // Q travels half a symbol later
        const lib_iq_data_arr_t q = matched_samples(x, h, RATIO / 2);
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = {y[i].real(), q[i].imag()};
    }
    if (type == 1)  // PR-ASK: every second symbol negated
        for (size_t i = 1; i < y.size(); i += 2)
            y[i] = -y[i];
    lib_iq_data_arr_t ref;
    for (uint32_t s : expect)
        ref.push_back(map.at(s));
    decided_t d;
    d.evm = fit_and_evm(y, ref);
    for (const auto& z : y)
        d.symbols.push_back(nearest(map, z));
    return d;
}

}  // namespace loopback
