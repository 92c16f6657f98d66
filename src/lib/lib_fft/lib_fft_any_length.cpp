#include "lib_fft_any_length.h"

#include <algorithm>
#include <vector>

#include "lib_common.h"
#include "lib_fft_kernel.h"
#include "lib_parallel.h"

namespace {

// Below this many points the kernel's own stages run on one thread; split the columns
// between two threads instead.
constexpr size_t KERNEL_PARALLEL = size_t(1) << 18;
// Work of at least this many points is worth a second thread.
constexpr size_t PARALLEL_WORK = size_t(1) << 15;
// Values of a block of columns transformed together by the small-radix passes.
constexpr size_t BLOCK_VALUES = 16384;

bool is_power_of_two(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

size_t reversed_bits(size_t j, size_t n)
{
    size_t r = 0;
    for (size_t bit = n >> 1; bit != 0; bit >>= 1, j >>= 1)
        r |= (j & 1) ? bit : 0;
    return r;
}

// A value times the scale as the kernel's gather forms it (the same signs of zero).
lib_cplx_t scaled(const lib_cplx_t& z, double v)
{
    return lib_cplx_t(z.real() * v - z.imag() * 0.0, z.real() * 0.0 + z.imag() * v);
}

}  // namespace

std::mutex lib_fft_any_length_t::s_mutex;
std::shared_ptr<const lib_fft_any_length_t> lib_fft_any_length_t::s_last;

void lib_fft_any_length_t::forward(const lib_cplx_t* in, size_t n, double scale, lib_cplx_t* out)
{
    if (n == 0)
        return;
    if (n >= 16 && is_power_of_two(n)) {
        lib_fft_kernel_t::gather_bit_reversed(in, n, out, n, &scale);
        lib_fft_kernel_t::run(out, n, false);
        return;
    }
    plan(n)->run(in, scale, out);
}

void lib_fft_any_length_t::forward_sparse(const size_t* index, const lib_cplx_t* value, size_t count, size_t n,
                                          double scale, lib_cplx_t* out)
{
    if (n == 0)
        return;
    if (n >= 16 && is_power_of_two(n)) {
        std::fill(out, out + n, lib_cplx_t(0.0, 0.0));
        for (size_t i = 0; i < count; ++i)
            out[reversed_bits(index[i], n)] = scaled(value[i], scale);
        lib_fft_kernel_t::run(out, n, false);
        return;
    }
    plan(n)->run_sparse(index, value, count, scale, out);
}

lib_fft_any_length_t::lib_fft_any_length_t(size_t n) : m_n(n == 0 ? 1 : n), m_p(1)
{
    while (m_n % (2 * m_p) == 0)
        m_p *= 2;
    if (m_p < 16 || m_p == m_n)
        m_p = 1;  // the twos join the small radices
    m_m = m_n / m_p;
    if (m_p > 1) {
        m_roots = std::make_unique<lib_fft_roots_t>(m_n);
        m_reversed.resize(m_p);
        for (size_t i = 1; i < m_p; ++i)
            m_reversed[i] = static_cast<uint32_t>((m_reversed[i >> 1] >> 1) | ((i & 1) ? m_p >> 1 : 0));
    }
    if (m_m > 1 && lib_fft_mixed_radix_t::supports(m_m))
        m_radices = std::make_unique<lib_fft_mixed_radix_t>(m_m);
    else if (m_m > 1)
        m_chirp = std::make_unique<lib_fft_bluestein_t>(m_m);
}

std::shared_ptr<const lib_fft_any_length_t> lib_fft_any_length_t::plan(size_t n)
{
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_last && s_last->m_n == n)
            return s_last;
    }
    auto made = std::make_shared<const lib_fft_any_length_t>(n);
    std::lock_guard<std::mutex> lock(s_mutex);
    s_last = made;
    return made;
}

void lib_fft_any_length_t::run(const lib_cplx_t* in, double scale, lib_cplx_t* out) const
{
    if (m_p > 1)
        return _columns_first(in, scale, out);
    for (size_t k = 0; k < m_n; ++k)
        out[k] = lib_cplx_t(in[k].real() * scale, in[k].imag() * scale);
    _transform_columns(out);
}

void lib_fft_any_length_t::run_sparse(const size_t* index, const lib_cplx_t* value, size_t count, double scale,
                                      lib_cplx_t* out) const
{
    std::fill(out, out + m_n, lib_cplx_t(0.0, 0.0));
    // Where run() gathers input index j: in place without a split; with one, input index
    // m * j1 + j2 at place reversed(j1) of row j2 (see below).
    for (size_t i = 0; i < count; ++i) {
        const size_t j = index[i];
        const size_t at = m_p == 1 ? j : (j % m_m) * m_p + m_reversed[j / m_m];
        out[at] = lib_cplx_t(value[i].real() * scale, value[i].imag() * scale);
    }
    if (m_p == 1)
        return _transform_columns(out);
    _columns_first(nullptr, scale, out);
}

// n = p * m, input index m * j1 + j2, output index k1 + p * k2:
// X = sum_j2 W_n^(j2 k1) W_m^(j2 k2) [sum_j1 x W_p^(j1 k1)]. The inner sums (one p-point
// transform per j2) are stored as row j2 of an m x p array, which makes the outer sums
// transforms along its columns whose results land in place.
void lib_fft_any_length_t::_columns_first(const lib_cplx_t* in, double scale, lib_cplx_t* out) const
{
    const size_t n = m_n, p = m_p, m = m_m;
    const lib_fft_roots_t& roots = *m_roots;
    const bool split = p < KERNEL_PARALLEL && n >= PARALLEL_WORK;
    // One look-up for all the rows' transforms (each would take the table's lock).
    const lib_fft_twiddle_t table = lib_fft_twiddle_t::get(p);
    const lib_simd_t::isa_t isa = lib_simd_t::active();
    lib_parallel_t::in_two(m, split, [&](size_t first, size_t last) {
        const uint32_t* reversed = m_reversed.data();
        for (size_t j2 = first; j2 < last; ++j2) {
            lib_cplx_t* row = out + j2 * p;
            for (size_t i = 0; in != nullptr && i < p; ++i) {
                const lib_cplx_t z = in[m * reversed[i] + j2];
                row[i] = lib_cplx_t(z.real() * scale, z.imag() * scale);
            }
            lib_fft_kernel_t::run(row, p, false, isa, table);
            size_t e = 0;  // j2 * k1 mod n
            for (size_t k1 = 1; k1 < p; ++k1) {
                e += j2;
                if (e >= n)
                    e -= n;
                row[k1] = lib_common_t::cplx_mul(row[k1], roots.at(e));
            }
        }
    });
    _transform_columns(out);
}

void lib_fft_any_length_t::_transform_columns(lib_cplx_t* a) const
{
    if (m_radices)
        _mixed_radix_columns(a);
    else if (m_chirp)
        _bluestein_columns(a);
}

void lib_fft_any_length_t::_mixed_radix_columns(lib_cplx_t* a) const
{
    const lib_fft_mixed_radix_t& plan = *m_radices;
    const size_t m = m_m, p = m_p;
    // Blocks of a power-of-two number of columns (p is 1 or a power of two >= 16).
    size_t width = 1;
    while (width < p && width * m < BLOCK_VALUES)
        width *= 2;
    width = std::max(width, std::min<size_t>(p, 8));
    const size_t blocks = p / width;
    lib_parallel_t::in_two(blocks, blocks > 1 && m * p >= PARALLEL_WORK, [&](size_t first, size_t last) {
        const std::unique_ptr<double[]> buf(new double[4 * m * width]);  // no clearing pass
        double* re = buf.get();
        double* im = re + m * width;
        double* sre = im + m * width;
        double* sim = sre + m * width;
        for (size_t b = first; b < last; ++b) {
            const size_t c0 = b * width;
            for (size_t j = 0; j < m; ++j)
                for (size_t c = 0; c < width; ++c) {
                    re[j * width + c] = a[j * p + c0 + c].real();
                    im[j * width + c] = a[j * p + c0 + c].imag();
                }
            plan.run(re, im, sre, sim, width);
            for (size_t j = 0; j < m; ++j)
                for (size_t c = 0; c < width; ++c)
                    a[j * p + c0 + c] = lib_cplx_t(re[j * width + c], im[j * width + c]);
        }
    });
}

void lib_fft_any_length_t::_bluestein_columns(lib_cplx_t* a) const
{
    const lib_fft_bluestein_t& plan = *m_chirp;
    const size_t m = m_m, p = m_p;
    const size_t l = plan.padded_length();
    lib_parallel_t::in_two(p, p > 1 && l < KERNEL_PARALLEL && m * p >= PARALLEL_WORK,
                           [&](size_t first, size_t last) {
                               std::unique_ptr<lib_cplx_t[]> scratch = _take_scratch();
                               for (size_t c = first; c < last; ++c)
                                   plan.run(a + c, p, scratch.get());
                               _return_scratch(std::move(scratch));
                           });
}

std::unique_ptr<lib_cplx_t[]> lib_fft_any_length_t::_take_scratch() const
{
    {
        std::lock_guard<std::mutex> lock(m_scratchMutex);
        if (m_scratch)
            return std::move(m_scratch);
    }
    return std::unique_ptr<lib_cplx_t[]>(new lib_cplx_t[2 * m_chirp->padded_length()]);
}

void lib_fft_any_length_t::_return_scratch(std::unique_ptr<lib_cplx_t[]> scratch) const
{
    std::lock_guard<std::mutex> lock(m_scratchMutex);
    if (!m_scratch)
        m_scratch = std::move(scratch);
}
