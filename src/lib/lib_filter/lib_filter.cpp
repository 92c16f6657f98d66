/*
 * Designs the taps of a pulse-shaping filter and runs samples through them. The setters only store
 * parameters; generate_filter turns them into m_coefficients, so a changed parameter does not
 * reach deal_filter until the taps are generated again. sum_normalize rescales the taps that exist
 * and therefore has to come after generation. Filtering wraps the input in a reader that repeats
 * it periodically and hands that to the overlap-add convolution, which writes just the n output
 * samples wanted.
 */
#include "lib_filter.h"

#include <cmath>

#include "lib_common.h"
#include "lib_convolution.h"
#include "lib_report.h"
#include "plib_types.h"

namespace {
constexpr double PI = 3.141592653589793;
constexpr double SMALL = 1e-12;
constexpr double SQRT_LN2 = 0.8325546111576977;
constexpr double SQRT_2PI = 2.5066282746310002;
}  // namespace

bool lib_filter_t::set_filter_type(int type)
{
    m_filterType = type;
    return true;
}

bool lib_filter_t::set_filter_length(uint32_t length)
{
    if (length <= 1) {
        lib_report_t::line("lib_filter_t::set_filter_length", "Filter length is too small!");
        return false;
    }
    m_filterLength = length;
    return true;
}

bool lib_filter_t::set_filter_alpha(double alpha)
{
    m_alpha = alpha;
    return true;
}

bool lib_filter_t::set_oversampling_ratio(uint32_t ratio)
{
    m_oversamplingRatio = ratio;
    return true;
}

void lib_filter_t::generate_filter()
{
    _generate_filter();
}

void lib_filter_t::sum_normalize()
{
    lib_common_t::sum_normalize(m_coefficients);
}

// n is even, so the centre tap i = n / 2 falls exactly on t = 0. Length 32 and ratio 2 give n = 64
// and times from -16 to 16 in steps of 0.5.
double lib_filter_t::_tap_time(uint32_t i, uint32_t n) const
{
    return (i - n * 0.5) / m_oversamplingRatio;
}

void lib_filter_t::_generate_filter()
{
    const uint32_t n = m_filterLength * m_oversamplingRatio;
    // Cleared before the parity check, so an odd product leaves no taps instead of those of the
    // earlier settings.
    m_coefficients.clear();
    if (n % 2 != 0) {
        lib_report_t::line("lib_filter_t::_generate_filter",
                           "Filter length * Oversampling Rate should be even!");
        return;
    }
    switch (m_filterType) {
    case PLIB_FILTER_RAISED_COSINE: _raised_consine_filter(n); break;
    case PLIB_FILTER_ROOT_COSINE: _root_raised_cosine_filter(n); break;
    case PLIB_FILTER_GAUSSIAN: _gaussian_filter(n); break;
    case PLIB_FILTER_HALF_SINE: _half_sine_filter(); break;
    default: _pass_through_filter(); break;
    }
}

void lib_filter_t::_pass_through_filter()
{
    // The single 1 sits at index 11 / 2 = 5, the tap deal_filter aligns on, so cyclic filtering
    // does not shift the input.
    m_coefficients.assign(11, 0.0);
    m_coefficients[5] = 1.0;
}

void lib_filter_t::_raised_consine_filter(uint32_t n)
{
    const double a = m_alpha, r = m_oversamplingRatio;
    m_coefficients.reserve(n + 1);
    for (uint32_t i = 0; i <= n; ++i) {
        const double t = _tap_time(i, n);
        // d reaches 0 at t = +-1/(2a), where the general formula becomes 0 / 0; with a = 0.5 that
        // is the tap at t = +-1.
        const double d = 1.0 - 4.0 * (a * t) * (a * t);
        double h;
        if (std::fabs(PI * t) < SMALL)
            h = 1.0 / r;
        else if (std::fabs(d) < SMALL)  // t = +-1/(2a): the limit of the general formula
            h = (a / (2.0 * r)) * std::sin(PI / (2.0 * a));
        else
            h = std::sin(PI * t) * std::cos(PI * a * t) / (PI * t * r * d);
        m_coefficients.push_back(h);
    }
    lib_common_t::filter_energy_normalize(m_coefficients);
}

void lib_filter_t::_root_raised_cosine_filter(uint32_t n)
{
    const double a = m_alpha, r = m_oversamplingRatio;
    m_coefficients.reserve(n + 1);
    for (uint32_t i = 0; i <= n; ++i) {
        const double t = _tap_time(i, n);
        const double d = 1.0 - (4.0 * a * t) * (4.0 * a * t);
        double h;
        if (std::fabs(d) < SMALL) {
            // t = +-1/(4a): the limit value, tested before t = 0.
            const double am = PI * (a - 1.0), ap = PI * (a + 1.0);
            h = (am * std::cos(am / (4.0 * a)) + ap * std::sin(ap / (4.0 * a)) -
                 4.0 * a * std::sin(am / (4.0 * a))) / (2.0 * PI * r);
        } else if (std::fabs(t) < SMALL) {
            h = (PI * (1.0 - a) + 4.0 * a) / (PI * r);
        } else {
            // As t nears 0 the sine quotient tends to PI * (1 - a) / (4a) and the cosine to 1,
            // which gives the value of the branch above.
            h = (std::sin(PI * (1.0 - a) * t) / (4.0 * a * t) + std::cos(PI * (1.0 + a) * t)) * 4.0 * a /
                (PI * r * d);
        }
        m_coefficients.push_back(h);
    }
    lib_common_t::filter_energy_normalize(m_coefficients);
}

void lib_filter_t::_gaussian_filter(uint32_t n)
{
    // Standard deviation in symbol periods: BT = 0.5 gives 0.8326 / 3.1416, about 0.265.
    const double sigma = SQRT_LN2 / (2.0 * PI * m_alpha);
    m_coefficients.reserve(n + 1);
    for (uint32_t i = 0; i <= n; ++i) {
        const double t = _tap_time(i, n);
        m_coefficients.push_back(std::exp(-0.5 * (t / sigma) * (t / sigma)) / (SQRT_2PI * sigma));
    }
    lib_common_t::sum_normalize(m_coefficients);
}

void lib_filter_t::_half_sine_filter()
{
    const uint32_t r = m_oversamplingRatio;
    m_coefficients.reserve(r);
    // Ratio 4 gives 0, 0.707, 1, 0.707 before scaling: the peak is at r / 2, again the tap
    // deal_filter aligns on.
    for (uint32_t i = 0; i < r; ++i)
        m_coefficients.push_back(std::sin(i * PI / r));
    lib_common_t::filter_energy_normalize(m_coefficients);
}

void lib_filter_t::deal_filter(const lib_iq_data_arr_t& in, lib_iq_data_arr_t& out, bool cyclic) const
{
    const lib_convolution_t::reader_t source = [&in](size_t j, size_t count, lib_cplx_t* dst) {
        // No bounds check is needed: the overload below splits its reads at the end of the input.
        std::copy_n(in.data() + j, count, dst);
    };
    deal_filter(source, in.size(), out, cyclic);
}

// A long input is convolved on two threads, so `in` must allow concurrent calls in no fixed order.
// It must not read from out, which is written while later blocks are still being read.
void lib_filter_t::deal_filter(const lib_convolution_t::reader_t& in, size_t n, lib_iq_data_arr_t& out,
                               bool cyclic) const
{
    if (n == 0) {
        lib_report_t::line("lib_filter_t::deal_filter", "Empty Data Array!");
        out.clear();
        return;
    }
    const size_t t = m_coefficients.size();
    const size_t p = lib_common_t::calc_fft_len(static_cast<unsigned>(t));
    // Whole cyclic repetitions until at least P samples, plus (cyclic) P samples of history
    // in front and P of continuation behind: sample j of that work array is in[(j - P) mod n].
    const size_t copies = n >= p ? 1 : static_cast<size_t>(std::ceil(double(p) / double(n)));
    const size_t total = copies * n;
    const size_t shift = cyclic ? p : 0;
    const size_t work_len = total + 2 * shift;
    // Puts in[0] at work position `shift`. For n = 100 and p = 128, back is 72: position 0 reads
    // in[72] and position 128 reads in[200 mod 100] = in[0].
    const size_t back = (n - shift % n) % n;
    // Sample j of the work array is in[(j + back) mod n]: read in runs up to the wrap.
    const lib_convolution_t::reader_t read = [&in, n, back](size_t j, size_t count, lib_cplx_t* dst) {
        size_t k = (j + back) % n;
        while (count > 0) {
            const size_t run = std::min(count, n - k);
            in(k, run, dst);
            dst += run;
            count -= run;
            k = 0;
        }
    };
    // At output t / 2 + p the centre tap meets work sample p, which is in[0], so the filter delay
    // disappears. Without cyclic the output starts at 0, keeps that delay and loses the tail past
    // n samples.
    const size_t offset = cyclic ? t / 2 + p : 0;
    lib_iq_data_arr_t taps;
    lib_common_t::real_to_cplx_arr(m_coefficients, taps);
    lib_convolution_t::_overlap_add(read, work_len, taps, out, offset, n);
}
