#pragma once
// Forward DFT of any length n as a chirp-z transform (Bluestein): with the chirp
// c_k = exp(-i pi k^2 / n), X_k = c_k * sum_j (x_j c_j) conj(c_(k-j)), a cyclic convolution
// that the power-of-two FFT does at length L >= 2n - 1. For lengths with a large prime
// factor, where no pass of small radices fits.

#include <cstddef>

#include "lib_types.h"

class lib_fft_bluestein_t {
public:
    explicit lib_fft_bluestein_t(size_t n);

    size_t length() const { return m_n; }
    size_t padded_length() const { return m_l; }

    // Transforms the n values at data[0], data[stride], ... in place. scratch holds
    // 2 * padded_length() values.
    void run(lib_cplx_t* data, size_t stride, lib_cplx_t* scratch) const;

    // From this padded length on, the work of one transform is shared between two threads.
    static constexpr size_t PARALLEL_LENGTH = size_t(1) << 18;

private:
    size_t m_n;
    size_t m_l;
    lib_iq_data_arr_t m_chirp;     // c_k, k < n
    lib_iq_data_arr_t m_response;  // FFT of the conjugate chirp, wrapped, divided by L
};
