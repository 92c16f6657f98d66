/*
 * Factors a length into radices, prepares one stage of twiddles per radix, and transforms many
 * columns at once by passing them back and forth between two buffers. The constructor builds the
 * stages in the order _radices() gives, and run() has to keep that order, because a stage's span
 * is the product of the radices before it. _pass() works out which rows a butterfly reads and
 * writes, then picks the routine for its radix. run() changes nothing in the object, so concurrent
 * calls need only separate data and scratch.
 */
#include "lib_fft_mixed_radix.h"

#include <algorithm>
#include <cstring>

#include "lib_fft_roots.h"

namespace {

// Sizes the fixed arrays below, so a length has to pass supports() before an object is built for
// it.
constexpr size_t MAX = lib_fft_mixed_radix_t::MAX_RADIX;

// Pointers to the `radix` inputs and outputs of one butterfly, each the start of a row of
// `columns` values.
struct rows_t {
    // Only the first radix entries are set in a pass; the rest stay uninitialised.
    const double* ar[MAX];
    const double* ai[MAX];
    double* br[MAX];
    double* bi[MAX];
};

// Radix 2 and 4 need no twiddle for their own DFT; t points at the position's twiddles.
void radix2(const rows_t& p, const double* wr, const double* wi, size_t columns)
{
    // The ivdep promise holds because a pass reads one buffer and writes the other; output rows
    // must not overlap input rows.
    const double* a0r = p.ar[0]; const double* a0i = p.ai[0];
    const double* a1r = p.ar[1]; const double* a1i = p.ai[1];
    double* b0r = p.br[0]; double* b0i = p.bi[0];
    double* b1r = p.br[1]; double* b1i = p.bi[1];
    const double w1r = wr[0], w1i = wi[0];
#pragma GCC ivdep
    for (size_t c = 0; c < columns; ++c) {
        const double xr = a1r[c] * w1r - a1i[c] * w1i, xi = a1r[c] * w1i + a1i[c] * w1r;
        b0r[c] = a0r[c] + xr;
        b0i[c] = a0i[c] + xi;
        b1r[c] = a0r[c] - xr;
        b1i[c] = a0i[c] - xi;
    }
}

// s and d are the sum and difference of twiddled inputs 0 and 2, t and u those of 1 and 3.
// Multiplying u by -i or +i only swaps its parts and flips one sign, so the 4-point DFT itself
// needs no multiplication.
void radix4(const rows_t& p, const double* wr, const double* wi, size_t columns)
{
    const double* a0r = p.ar[0]; const double* a0i = p.ai[0];
    const double* a1r = p.ar[1]; const double* a1i = p.ai[1];
    const double* a2r = p.ar[2]; const double* a2i = p.ai[2];
    const double* a3r = p.ar[3]; const double* a3i = p.ai[3];
    double* b0r = p.br[0]; double* b0i = p.bi[0];
    double* b1r = p.br[1]; double* b1i = p.bi[1];
    double* b2r = p.br[2]; double* b2i = p.bi[2];
    double* b3r = p.br[3]; double* b3i = p.bi[3];
#pragma GCC ivdep
    for (size_t c = 0; c < columns; ++c) {
        const double v1r = a1r[c] * wr[0] - a1i[c] * wi[0], v1i = a1r[c] * wi[0] + a1i[c] * wr[0];
        const double v2r = a2r[c] * wr[1] - a2i[c] * wi[1], v2i = a2r[c] * wi[1] + a2i[c] * wr[1];
        const double v3r = a3r[c] * wr[2] - a3i[c] * wi[2], v3i = a3r[c] * wi[2] + a3i[c] * wr[2];
        const double sr = a0r[c] + v2r, si = a0i[c] + v2i, dr = a0r[c] - v2r, di = a0i[c] - v2i;
        const double tr = v1r + v3r, ti = v1i + v3i, ur = v1r - v3r, ui = v1i - v3i;
        b0r[c] = sr + tr;
        b0i[c] = si + ti;
        b2r[c] = sr - tr;
        b2i[c] = si - ti;
        b1r[c] = dr + ui;  // d - i u
        b1i[c] = di - ur;
        b3r[c] = dr - ui;  // d + i u
        b3i[c] = di + ur;
    }
}

// Odd radix p (R when R > 0, else the run-time p): with a_m = v_m + v_(p-m) and
// b_m = v_m - v_(p-m), y_k = v_0 + sum cos(2 pi m k/p) a_m - i sum sin(2 pi m k/p) b_m and
// y_(p-k) the same with + i.
template <size_t R>
void odd_radix(size_t p_runtime, const rows_t& p, const double* wr, const double* wi, const double* cs,
               const double* sn, size_t columns)
{
    // A fixed R makes the loop bounds compile-time constants. For q = 7, h is 3 and the pairs (m,
    // q - m) are (1, 6), (2, 5) and (3, 4).
    const size_t q = R > 0 ? R : p_runtime;
    const size_t h = (q - 1) / 2;
#pragma GCC ivdep
    for (size_t c = 0; c < columns; ++c) {
        double vr[R > 0 ? R : MAX], vi[R > 0 ? R : MAX];
        vr[0] = p.ar[0][c];
        vi[0] = p.ai[0][c];
        for (size_t r = 1; r < q; ++r) {
            const double x = p.ar[r][c], y = p.ai[r][c];
            vr[r] = x * wr[r - 1] - y * wi[r - 1];
            vi[r] = x * wi[r - 1] + y * wr[r - 1];
        }
        double ar[R > 0 ? R : MAX], ai[R > 0 ? R : MAX], br[R > 0 ? R : MAX], bi[R > 0 ? R : MAX];
        double sr = vr[0], si = vi[0];
        for (size_t m = 1; m <= h; ++m) {
            ar[m] = vr[m] + vr[q - m];
            ai[m] = vi[m] + vi[q - m];
            br[m] = vr[m] - vr[q - m];
            bi[m] = vi[m] - vi[q - m];
            sr += ar[m];
            si += ai[m];
        }
        p.br[0][c] = sr;
        p.bi[0][c] = si;
        for (size_t k = 1; k <= h; ++k) {
            const double* ck = cs + (k - 1) * h - 1;
            const double* sk = sn + (k - 1) * h - 1;
            // p gathers the cosine part and q the sine part. Since -i * (qr + i qi) = qi - i qr,
            // output k takes +qi and -qr, and output q - k reuses both sums with the signs
            // reversed.
            double pr = vr[0], pi = vi[0], qr = 0.0, qi = 0.0;
            for (size_t m = 1; m <= h; ++m) {
                pr += ck[m] * ar[m];
                pi += ck[m] * ai[m];
                qr += sk[m] * br[m];
                qi += sk[m] * bi[m];
            }
            p.br[k][c] = pr + qi;
            p.bi[k][c] = pi - qr;
            p.br[q - k][c] = pr - qi;
            p.bi[q - k][c] = pi + qr;
        }
    }
}

}  // namespace

// Length 0 is stored as 1, which has no radices, so run() then leaves the data as it is.
lib_fft_mixed_radix_t::lib_fft_mixed_radix_t(size_t n) : m_n(n == 0 ? 1 : n)
{
    const lib_fft_roots_t roots(m_n);
    size_t span = 1;
    for (size_t radix : _radices(m_n)) {
        stage_t s;
        s.radix = radix;
        s.span = span;
        // For n = 12 the radices are 4 and 3: the first pass has span 1, step 3 and only k = 0, so
        // its twiddles are 1; the second has span 4 and step 1. r * k * step stays below n.
        const size_t step = m_n / (span * radix);  // roots of order span*radix among the n-th
        s.wre.resize(span * (radix - 1));
        s.wim.resize(span * (radix - 1));
        for (size_t k = 0; k < span; ++k)
            for (size_t r = 1; r < radix; ++r) {
                const lib_cplx_t w = roots(r * k * step);
                s.wre[k * (radix - 1) + r - 1] = w.real();
                s.wim[k * (radix - 1) + r - 1] = w.imag();
            }
        if (radix % 2 == 1) {
            const size_t h = (radix - 1) / 2;
            s.cosines.resize(h * h);
            s.sines.resize(h * h);
            for (size_t k = 1; k <= h; ++k)
                for (size_t m = 1; m <= h; ++m) {
                    const lib_cplx_t w = lib_fft_roots_t::root(m * k, radix);
                    s.cosines[(k - 1) * h + m - 1] = w.real();
                    // root() carries the forward minus sign; negating stores the plain sine, and
                    // the butterfly applies the sign itself.
                    s.sines[(k - 1) * h + m - 1] = -w.imag();
                }
        }
        m_stages.push_back(std::move(s));
        span *= radix;
    }
}

// Fours go first, leaving at most one 2: 8 gives 4, 2 and 60 gives 4, 3, 5. No prime test is
// needed, since a composite p cannot divide n once its smaller factors are gone. n must not be 0,
// or the first loop would not end.
std::vector<size_t> lib_fft_mixed_radix_t::_radices(size_t n)
{
    std::vector<size_t> radices;
    while (n % 4 == 0) {
        radices.push_back(4);
        n /= 4;
    }
    for (size_t p = 2; n > 1 && p <= n; ++p)
        while (n % p == 0) {
            radices.push_back(p);
            n /= p;
        }
    return radices;
}

bool lib_fft_mixed_radix_t::supports(size_t n)
{
    if (n == 0)
        return false;
    // 124 = 4 * 31 is reduced to 1 and accepted; 134 = 2 * 67 stops at 67 and is refused.
    for (size_t p = 2; p <= MAX_RADIX && n > 1; ++p)
        while (n % p == 0)
            n /= p;
    return n == 1;
}

void lib_fft_mixed_radix_t::run(double* re, double* im, double* scratch_re, double* scratch_im,
                                size_t columns) const
{
    double* xr = re;
    double* xi = im;
    double* yr = scratch_re;
    double* yi = scratch_im;
    for (const stage_t& s : m_stages) {
        _pass(s, xr, xi, yr, yi, columns);
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    // An odd number of passes, such as the three for n = 60, ends in scratch and must be copied
    // back. Both parts swap together, so testing one pointer is enough.
    if (xr != re) {
        std::memcpy(re, xr, m_n * columns * sizeof(double));
        std::memcpy(im, xi, m_n * columns * sizeof(double));
    }
}

void lib_fft_mixed_radix_t::_pass(const stage_t& s, const double* xr, const double* xi, double* yr,
                                  double* yi, size_t columns) const
{
    const size_t radix = s.radix, span = s.span, stride = m_n / radix;
    rows_t rows;
    // With n = 12, the first pass (radix 4, span 1, stride 3) reads rows 1, 4, 7, 10 at j0 = 1 and
    // writes rows 4 to 7. This regrouping of the outputs is what makes a final reordering
    // unnecessary. span divides stride because span * radix divides n.
    for (size_t j0 = 0; j0 < stride; j0 += span) {  // one group of span positions
        for (size_t k = 0; k < span; ++k) {
            const size_t j = j0 + k, out = j0 * radix + k;
            for (size_t r = 0; r < radix; ++r) {
                rows.ar[r] = xr + (j + r * stride) * columns;
                rows.ai[r] = xi + (j + r * stride) * columns;
                rows.br[r] = yr + (out + r * span) * columns;
                rows.bi[r] = yi + (out + r * span) * columns;
            }
            const double* wr = s.wre.data() + k * (radix - 1);
            const double* wi = s.wim.data() + k * (radix - 1);
            const double* cs = s.cosines.data();
            const double* sn = s.sines.data();
            // Even radices have empty cosine and sine tables, so they must not reach odd_radix.
            switch (radix) {
            case 2: radix2(rows, wr, wi, columns); break;
            case 4: radix4(rows, wr, wi, columns); break;
            case 3: odd_radix<3>(3, rows, wr, wi, cs, sn, columns); break;
            case 5: odd_radix<5>(5, rows, wr, wi, cs, sn, columns); break;
            case 7: odd_radix<7>(7, rows, wr, wi, cs, sn, columns); break;
            default: odd_radix<0>(radix, rows, wr, wi, cs, sn, columns); break;
            }
        }
    }
}
