#pragma once
// Forward DFT at a sample array's own length, whatever it is. A power of two (16 or more)
// is the radix-2 kernel as everywhere else in the library. Other lengths n = P * M, P the
// largest power of two dividing n, are split (when P >= 16) into M transforms of P points
// on the kernel, twiddles, and P transforms of M points: by passes of small radices where
// M's primes are small, by the chirp-z transform where one is large. Below 16 points the
// twos join the small radices.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "lib_fft_bluestein.h"
#include "lib_fft_mixed_radix.h"
#include "lib_fft_roots.h"
#include "lib_types.h"

class lib_fft_any_length_t {
public:
    // out[k] = sum_j (scale * in[j]) exp(-2 pi i j k / n); out holds n values, apart from in.
    static void forward(const lib_cplx_t* in, size_t n, double scale, lib_cplx_t* out);
    // forward() of an array that is zero but at `count` places (index[i] < n holds
    // value[i], each place once), to the same bits: the caller needs no full-size input.
    static void forward_sparse(const size_t* index, const lib_cplx_t* value, size_t count, size_t n, double scale,
                               lib_cplx_t* out);

    // The plan of one length: its split, roots and the transform of its columns. The last
    // one made is kept, as a spectrum is mostly asked again at the same length.
    explicit lib_fft_any_length_t(size_t n);
    static std::shared_ptr<const lib_fft_any_length_t> plan(size_t n);
    void run(const lib_cplx_t* in, double scale, lib_cplx_t* out) const;
    void run_sparse(const size_t* index, const lib_cplx_t* value, size_t count, double scale, lib_cplx_t* out) const;

private:
    size_t m_n;
    size_t m_p;  // kernel length of the first step, or 1 when there is none
    size_t m_m;  // column length, m_n / m_p
    std::unique_ptr<lib_fft_roots_t> m_roots;
    std::vector<uint32_t> m_reversed;  // bit reversal of the kernel's m_p indices
    std::unique_ptr<lib_fft_mixed_radix_t> m_radices;
    std::unique_ptr<lib_fft_bluestein_t> m_chirp;
    // The chirp-z transform's working memory, kept between calls (its pages then exist):
    // taken by one transform at a time, others meanwhile make their own.
    mutable std::mutex m_scratchMutex;
    mutable std::unique_ptr<lib_cplx_t[]> m_scratch;

    static std::mutex s_mutex;
    static std::shared_ptr<const lib_fft_any_length_t> s_last;

    // The p-point transforms of the rows and their twiddles; with `in`, each row is first
    // gathered from it (otherwise the rows hold their input already).
    void _columns_first(const lib_cplx_t* in, double scale, lib_cplx_t* out) const;
    // Transforms the m_p columns of the m_m x m_p row-major array a along its rows' index.
    void _transform_columns(lib_cplx_t* a) const;
    void _mixed_radix_columns(lib_cplx_t* a) const;
    void _bluestein_columns(lib_cplx_t* a) const;
    std::unique_ptr<lib_cplx_t[]> _take_scratch() const;
    void _return_scratch(std::unique_ptr<lib_cplx_t[]> scratch) const;
};
