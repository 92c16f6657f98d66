#include "lib_ccdf_bins.h"

#include <cmath>
#include <limits>

constexpr double lib_ccdf_bins_t::AT_MEAN;

namespace {

// The bin of a single-precision ratio above 1.
long bin_of(float f)
{
    return static_cast<long>(10.0f * std::log10(f) / static_cast<float>(lib_ccdf_bins_t::STEP_DB));
}

float float_of(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

long lib_ccdf_bins_t::exact(double ratio)
{
    if (!(ratio >= AT_MEAN))
        return -1;
    // Beyond single precision (an infinite sample), the largest bin it has.
    const float f = ratio < std::numeric_limits<float>::max() ? static_cast<float>(ratio)
                                                              : std::numeric_limits<float>::max();
    return ratio > 1.0 ? bin_of(f) : 0;
}

const std::vector<lib_ccdf_bins_t::run_t>& lib_ccdf_bins_t::_table()
{
    static const std::vector<run_t> table = [] {
        const uint32_t runs = static_cast<uint32_t>(OCTAVES) << (23 - RUN_BITS), last = (1u << RUN_BITS) - 1;
        std::vector<run_t> t(runs);
        for (uint32_t i = 0; i < runs; ++i) {
            const uint32_t lo = ONE_BITS + (i << RUN_BITS);
            t[i].first = bin_of(float_of(lo));
            t[i].next = std::numeric_limits<float>::infinity();
            if (bin_of(float_of(lo + last)) == t[i].first)
                continue;
            // The first value of the next bin: bins never fall as the value rises.
            uint32_t below = lo, at = lo + last;
            while (at - below > 1) {
                const uint32_t mid = below + (at - below) / 2;
                (bin_of(float_of(mid)) == t[i].first ? below : at) = mid;
            }
            t[i].next = float_of(at);
        }
        return t;
    }();
    return table;
}

std::vector<size_t> lib_ccdf_bins_t::count(const lib_iq_data_arr_t& samples, double mean)
{
    const std::vector<run_t>& t = _table();
    // Counted one place up, the samples below the mean at 0: no branch on each sample's bin.
    std::vector<size_t> counts(1, 0);
    for (const auto& z : samples) {
        const size_t at = static_cast<size_t>(_bin(t, std::norm(z) / mean) + 1);
        if (at >= counts.size())
            counts.resize(at + 1, 0);
        ++counts[at];
    }
    return std::vector<size_t>(counts.begin() + 1, counts.end());
}
