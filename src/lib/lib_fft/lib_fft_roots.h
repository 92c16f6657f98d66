#pragma once
// exp(-2*pi*i*k/n) for any whole k, from two short tables instead of n sines and cosines:
// w(k) = high[k / split] * low[k % split], with about 2*sqrt(n) entries in all. Every entry
// is computed from its own angle, so each root is within a few ulp whatever k is: no
// recurrence that drifts along a long transform. The split is a power of two, so that a
// lookup is a shift and a mask.

#include <cstddef>
#include <vector>

#include "lib_common.h"
#include "lib_types.h"

class lib_fft_roots_t {
public:
    explicit lib_fft_roots_t(size_t n);

    size_t order() const { return m_n; }
    // The root for k (any k; taken mod n).
    lib_cplx_t operator()(size_t k) const { return at(k % m_n); }
    // The same for k < n.
    lib_cplx_t at(size_t k) const
    {
        return lib_common_t::cplx_mul(m_high[k >> m_shift], m_low[k & (m_split - 1)]);
    }
    // exp(-2*pi*i*k/n) computed directly.
    static lib_cplx_t root(size_t k, size_t n);

private:
    size_t m_n;
    size_t m_split;
    unsigned m_shift;
    std::vector<lib_cplx_t> m_low;
    std::vector<lib_cplx_t> m_high;
};
