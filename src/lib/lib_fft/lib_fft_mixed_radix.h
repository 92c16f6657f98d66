#pragma once
// Forward DFT of a length whose prime factors are all small (at most MAX_RADIX), for many
// sequences side by side: a self-sorting (Stockham) transform, one pass per prime factor
// (four for pairs of twos), with no reordering pass. The sequences are stored in split form,
// element j of sequence c at re[j * columns + c] and im[j * columns + c], so that every
// butterfly runs along the sequences in plain vector loops.

#include <cstddef>
#include <vector>

class lib_fft_mixed_radix_t {
public:
    // Odd primes above this go to the chirp-z transform instead: a radix-p pass costs
    // about p/2 multiplications a point.
    static constexpr size_t MAX_RADIX = 61;

    explicit lib_fft_mixed_radix_t(size_t n);

    // Whether every prime factor of n is at most MAX_RADIX.
    static bool supports(size_t n);
    size_t length() const { return m_n; }

    // Transforms `columns` sequences in place; scratch_re and scratch_im hold as many values
    // as re and im (length() * columns).
    void run(double* re, double* im, double* scratch_re, double* scratch_im, size_t columns) const;

private:
    struct stage_t {
        size_t radix = 0;
        size_t span = 0;          // product of the radices of the passes before this one
        std::vector<double> wre;  // twiddle r of position k at k * (radix - 1) + r - 1
        std::vector<double> wim;
        std::vector<double> cosines;  // cos(2 pi m k / radix), sin(...) at (k-1)*h + m-1
        std::vector<double> sines;    // for odd radices, h = (radix - 1) / 2
    };

    size_t m_n;
    std::vector<stage_t> m_stages;

    static std::vector<size_t> _radices(size_t n);
    void _pass(const stage_t& s, const double* xr, const double* xi, double* yr, double* yi,
               size_t columns) const;
};
