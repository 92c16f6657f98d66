#pragma once
// Minimum and maximum of a curve's values over blocks of 16, 256, 4096 ... samples, built
// once per curve (linear time) so that a chart reduces any slice of millions of samples to
// its pixel columns reading only a few dozen values per column.

#include <cstddef>
#include <utility>
#include <vector>

class lib_minmax_levels_t {
public:
    static constexpr size_t FACTOR = 16;

    lib_minmax_levels_t() = default;
    lib_minmax_levels_t(const double* y, size_t n);
    // From level 0 made by the caller with block_extremes over y's blocks of FACTOR (the
    // last one may be short), for a caller that writes y and reads each block while it
    // is still in cache.
    lib_minmax_levels_t(size_t n, std::vector<double> lo0, std::vector<double> hi0);
    // The extremes of count (1 .. FACTOR) values, as level 0 holds them.
    static void block_extremes(const double* y, size_t count, double& lo, double& hi);

    size_t size() const { return m_n; }
    // Gives up the first level's arrays (for reuse by the levels of a later curve); the
    // object is then empty, of size 0.
    void release_first_level(std::vector<double>& lo, std::vector<double>& hi);
    // min and max of y[first, last) (y: the values the levels were built from); equal to a
    // plain scan, NaN values ignored as std::min/std::max starting from +-infinity ignore
    // them when they come second.
    std::pair<double, double> range(const double* y, size_t first, size_t last) const;

private:
    void _build(std::vector<double> lo0, std::vector<double> hi0);
    static void _scan_pair(const double* lo_src, const double* hi_src, size_t first, size_t last, double& lo,
                           double& hi);
    static void _whole_block(const double* lo_src, const double* hi_src, double& lo, double& hi);
    void _scan(const double* y, size_t first, size_t last, double& lo, double& hi) const;
    void _range(const double* y, size_t level, size_t first, size_t last, double& lo, double& hi) const;

    size_t m_n = 0;
    // Level l holds blocks of FACTOR^(l+1) samples (the last block may be short).
    std::vector<std::vector<double>> m_min;
    std::vector<std::vector<double>> m_max;
};
