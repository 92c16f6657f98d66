#include "lib_minmax_levels.h"

#include <algorithm>
#include <limits>

#include "lib_simd.h"

#if defined(TARVEX_SIMD_X86)
#include <immintrin.h>
#endif

constexpr size_t lib_minmax_levels_t::FACTOR;

lib_minmax_levels_t::lib_minmax_levels_t(const double* y, size_t n) : m_n(n)
{
    if (n <= FACTOR)
        return;  // a plain scan reads no more than a block
    const size_t blocks = (n + FACTOR - 1) / FACTOR;
    std::vector<double> lo(blocks), hi(blocks);
    for (size_t b = 0; b < blocks; ++b)
        block_extremes(y + b * FACTOR, std::min(FACTOR, n - b * FACTOR), lo[b], hi[b]);
    _build(std::move(lo), std::move(hi));
}

lib_minmax_levels_t::lib_minmax_levels_t(size_t n, std::vector<double> lo0, std::vector<double> hi0) : m_n(n)
{
    if (n > FACTOR)
        _build(std::move(lo0), std::move(hi0));
}

void lib_minmax_levels_t::release_first_level(std::vector<double>& lo, std::vector<double>& hi)
{
    if (!m_min.empty()) {
        lo = std::move(m_min.front());
        hi = std::move(m_max.front());
    }
    m_min.clear();
    m_max.clear();
    m_n = 0;
}

void lib_minmax_levels_t::block_extremes(const double* y, size_t count, double& lo, double& hi)
{
    if (count == FACTOR)
        _whole_block(y, y, lo, hi);
    else
        _scan_pair(y, y, 0, count, lo, hi);
}

// Every further level from the one below.
void lib_minmax_levels_t::_build(std::vector<double> lo0, std::vector<double> hi0)
{
    m_min.push_back(std::move(lo0));
    m_max.push_back(std::move(hi0));
    size_t count = m_min.back().size();
    while (count > FACTOR) {
        const double* lo_src = m_min.back().data();
        const double* hi_src = m_max.back().data();
        const size_t blocks = (count + FACTOR - 1) / FACTOR;
        std::vector<double> lo(blocks), hi(blocks);
        for (size_t b = 0; b < blocks; ++b) {
            const size_t first = b * FACTOR, end = std::min(count, first + FACTOR);
            if (end - first == FACTOR)
                _whole_block(lo_src + first, hi_src + first, lo[b], hi[b]);
            else
                _scan_pair(lo_src, hi_src, first, end, lo[b], hi[b]);
        }
        m_min.push_back(std::move(lo));
        m_max.push_back(std::move(hi));
        count = blocks;
    }
}

void lib_minmax_levels_t::_scan_pair(const double* lo_src, const double* hi_src, size_t first, size_t last,
                                     double& lo, double& hi)
{
    double l = std::numeric_limits<double>::infinity(), h = -l;
    for (size_t i = first; i < last; ++i) {
        l = std::min(l, lo_src[i]);
        h = std::max(h, hi_src[i]);
    }
    lo = l;
    hi = h;
}

// Four chains of comparisons instead of one, so that each waits less on the one before.
// The extremes of a set do not depend on the order (NaN values are skipped either way);
// only a tie of +0 and -0 may come out with the other sign, which no chart can tell. On
// x86-64 two chains share a register: min_pd(v, l) is v < l ? v : l, as std::min(l, v), and
// max_pd(v, h) is v > h ? v : h, as std::max(h, v), so the values are the same.
void lib_minmax_levels_t::_whole_block(const double* lo_src, const double* hi_src, double& lo, double& hi)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    double l[4] = {inf, inf, inf, inf}, h[4] = {-inf, -inf, -inf, -inf};
#if defined(TARVEX_SIMD_X86)
    __m128d l01 = _mm_set1_pd(inf), l23 = l01, h01 = _mm_set1_pd(-inf), h23 = h01;
    for (size_t i = 0; i < FACTOR; i += 4) {
        l01 = _mm_min_pd(_mm_loadu_pd(lo_src + i), l01);
        l23 = _mm_min_pd(_mm_loadu_pd(lo_src + i + 2), l23);
        h01 = _mm_max_pd(_mm_loadu_pd(hi_src + i), h01);
        h23 = _mm_max_pd(_mm_loadu_pd(hi_src + i + 2), h23);
    }
    _mm_storeu_pd(l, l01);
    _mm_storeu_pd(l + 2, l23);
    _mm_storeu_pd(h, h01);
    _mm_storeu_pd(h + 2, h23);
#else
    for (size_t i = 0; i < FACTOR; i += 4)
        for (size_t c = 0; c < 4; ++c) {
            l[c] = std::min(l[c], lo_src[i + c]);
            h[c] = std::max(h[c], hi_src[i + c]);
        }
#endif
    lo = std::min(std::min(l[0], l[1]), std::min(l[2], l[3]));
    hi = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
}

void lib_minmax_levels_t::_scan(const double* y, size_t first, size_t last, double& lo, double& hi) const
{
    for (size_t i = first; i < last; ++i) {
        lo = std::min(lo, y[i]);
        hi = std::max(hi, y[i]);
    }
}

// [first, last) in samples; whole blocks of this level where they fit, the rest below.
void lib_minmax_levels_t::_range(const double* y, size_t level, size_t first, size_t last, double& lo,
                                 double& hi) const
{
    size_t block = FACTOR;
    for (size_t l = 0; l < level; ++l)
        block *= FACTOR;
    const size_t b0 = (first + block - 1) / block, b1 = last / block;
    if (b0 >= b1) {
        if (level == 0)
            _scan(y, first, last, lo, hi);
        else
            _range(y, level - 1, first, last, lo, hi);
        return;
    }
    if (level == 0) {
        _scan(y, first, b0 * block, lo, hi);
        _scan(y, b1 * block, last, lo, hi);
    } else {
        _range(y, level - 1, first, b0 * block, lo, hi);
        _range(y, level - 1, b1 * block, last, lo, hi);
    }
    for (size_t b = b0; b < b1; ++b) {
        lo = std::min(lo, m_min[level][b]);
        hi = std::max(hi, m_max[level][b]);
    }
}

std::pair<double, double> lib_minmax_levels_t::range(const double* y, size_t first, size_t last) const
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    last = std::min(last, m_n);
    if (first >= last)
        return {lo, hi};
    if (m_min.empty())
        _scan(y, first, last, lo, hi);
    else
        _range(y, m_min.size() - 1, first, last, lo, hi);
    return {lo, hi};
}
