/*
 * Small numeric helpers shared by the library: constellation sizes, transform lengths, phase and
 * decibel conversions, copies between constellation maps and arrays, cyclic padding, and
 * normalizers that work in place. The normalizers follow one path: an empty array is reported and
 * left alone, a divisor is found, _check_divisor refuses one close to zero, and the values are
 * then scaled. Maxima and the scaling of complex arrays go through in_halves, which lets long
 * arrays be handled as two ranges at once. There is no state between calls; failures show up as a
 * report line and an unchanged array or a fallback value.
 */
#include "lib_common.h"

#include <algorithm>
#include <cmath>

#include "lib_parallel.h"
#include "lib_report.h"
#include "plib.h"
#include "plib_type_table.h"

namespace {
const char* const EMPTY_TEXT = "An EMPTY data array is to normalize!";

// Long arrays are scanned and scaled in two halves at once. A largest value is the same in
// any order (NaN never enters: std::max keeps its first argument), and each value is
// scaled on its own, so results do not depend on the split.
constexpr size_t PARALLEL_VALUES = size_t(1) << 18;

// The threshold counts values, not bytes: from 262144 on, both ranges may run at the same time. So
// fn may write only to what belongs to its own range.
void in_halves(size_t n, const std::function<void(size_t, size_t)>& fn)
{
    lib_parallel_t::in_two(n, n >= PARALLEL_VALUES, fn);
}

// The larger of range_max over both halves; `none` is below every value range_max gives.
double max_in_halves(size_t n, double none, const std::function<double(size_t, size_t)>& range_max)
{
    // One slot per half, so neither writes where the other does. A range starting at 0 fills slot
    // 0, a later one slot 1; a slot that is not filled keeps `none` and drops out of the final
    // maximum.
    double part[2] = {none, none};
    in_halves(n, [&part, &range_max](size_t first, size_t last) { part[first > 0 ? 1 : 0] = range_max(first, last); });
    return std::max(part[0], part[1]);
}

// Largest |z|^2 in [first, last), four running maxima.
double max_power(const lib_cplx_t* data, size_t first, size_t last)
{
    double m[4] = {0.0, 0.0, 0.0, 0.0};
    // End of the part that divides into groups of four. For the range 0 to 10 it is 8: values 8
    // and 9 are left to the loop below, which adds them to the first maximum.
    const size_t whole = last - (last - first) % 4;
    for (size_t i = first; i < whole; i += 4)
        for (size_t c = 0; c < 4; ++c) {
            const lib_cplx_t& z = data[i + c];
            m[c] = std::max(m[c], z.real() * z.real() + z.imag() * z.imag());
        }
    for (size_t i = whole; i < last; ++i)
        m[0] = std::max(m[0], data[i].real() * data[i].real() + data[i].imag() * data[i].imag());
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

// Largest |I| or |Q| in [first, last); -1 for an empty range.
double max_component(const lib_cplx_t* data, size_t first, size_t last)
{
    // An absolute value is at least 0, so -1 survives only when nothing was compared.
    double m[4] = {-1.0, -1.0, -1.0, -1.0};
    const size_t whole = last - (last - first) % 2;
    for (size_t i = first; i < whole; i += 2)
        for (size_t c = 0; c < 2; ++c) {
            m[2 * c] = std::max(m[2 * c], std::fabs(data[i + c].real()));
            m[2 * c + 1] = std::max(m[2 * c + 1], std::fabs(data[i + c].imag()));
        }
    if (whole < last) {
        m[0] = std::max(m[0], std::fabs(data[whole].real()));
        m[1] = std::max(m[1], std::fabs(data[whole].imag()));
    }
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}
}  // namespace

int lib_common_t::get_constellation_point(int constellation_type)
{
    const plib_constellation_row_t* row = plib_type_table_t::library_constellation(constellation_type);
    if (row == nullptr || row->points == 0) {  // custom: the map decides, multitone: no points
        lib_report_t::line("lib_common_t::get_constellation_point", "Error Constellation Type!");
        return 0;
    }
    return row->points;
}

// Whole bits only, the logarithm is cut down: 16 points give 4 bits, 12 points (log2 about 3.58)
// give 3. A custom constellation has no count in the table, so the caller supplies it.
int lib_common_t::get_bits_per_symbol(int constellation_type, int custom_point_count)
{
    const int count = constellation_type == LIB_CONST_CUSTOM ? custom_point_count
                                                             : get_constellation_point(constellation_type);
    // Also catches the 0 of an unknown type, whose logarithm could not be converted to an int.
    if (count < 1)
        return 0;
    return static_cast<int>(std::log2(static_cast<double>(count)));
}

bool lib_common_t::is_power_of_two(unsigned n)
{
    // Zero has no finite logarithm. One does count as a power of two, since its logarithm is 0.
    if (n == 0)
        return false;
    const double l = std::log2(static_cast<double>(n));
    return std::fabs(l - std::round(l)) < SMALL;
}

bool lib_common_t::is_square_number(unsigned n)
{
    const double r = std::sqrt(static_cast<double>(n));
    return std::fabs(r - std::round(r)) < SMALL;
}

// The smallest power of two that holds n values, at least 16: 1000 gives 1024, and 1024 stays
// 1024.
unsigned lib_common_t::calc_fft_len(unsigned n)
{
    if (n <= 16)
        return 16;
    unsigned len = 16;
    while (len < n)
        len <<= 1;
    return len;
}

double lib_common_t::get_cplx_mag(const lib_cplx_t& z)
{
    return std::sqrt(z.real() * z.real() + z.imag() * z.imag());
}

double lib_common_t::get_cplx_phase(const lib_cplx_t& z)
{
    return std::atan2(z.imag(), z.real());
}

// Folds into [-pi, pi), so pi itself becomes -pi. An angle of 3.5 pi goes to 1.5 pi and then to
// -0.5 pi, one turn per step.
double lib_common_t::wrap_phase(double angle)
{
    if (!std::isfinite(angle))
        return angle;  // folding an infinite angle would never end
    while (angle < -M_PI)
        angle += 2.0 * M_PI;
    while (angle >= M_PI)
        angle -= 2.0 * M_PI;
    return angle;
}

// The larger argument is converted as an amplitude (factor 20), so b serves as a floor under a.
double lib_common_t::to_db(double a, double b)
{
    const double m = b > a ? b : a;
    return 20.0 * std::log10(m);
}

double lib_common_t::get_cplx_db(const lib_cplx_t& z)
{
    // The floor of 1e-6 limits the result to -120 dB and keeps a zero value away from the
    // logarithm.
    return to_db(get_cplx_mag(z), 1e-6);
}

// This and the two functions below walk the map in its own order, so entry i of the keys belongs
// to entry i of the values while the map's keys stay unchanged.
void lib_common_t::get_map_key_arr(const lib_constellation_map_t& map, std::vector<int>& out)
{
    out.clear();
    for (const auto& entry : map)
        out.push_back(static_cast<int>(entry.first));
}

void lib_common_t::get_map_value_arr(const lib_constellation_map_t& map, lib_iq_data_arr_t& out)
{
    out.clear();
    for (const auto& entry : map)
        out.push_back(entry.second);
}

void lib_common_t::set_map_value_arr(const lib_iq_data_arr_t& values, lib_constellation_map_t& map)
{
    // The loop below takes one value per map entry without checking the end of the array, so
    // unequal sizes must stop here, with the map untouched.
    if (values.size() != map.size()) {
        lib_report_t::line("lib_common_t::set_map_value_arr",
                           "Value Array size is NOT EQUAL to data map!");
        return;
    }
    size_t i = 0;
    for (auto& entry : map)
        entry.second = values[i++];
}

void lib_common_t::real_to_cplx_arr(const lib_real_arr_t& in, lib_iq_data_arr_t& out)
{
    out.clear();
    out.reserve(in.size());
    for (double x : in)
        out.emplace_back(x, 0.0);
}

void lib_common_t::zero_extend_arr(lib_iq_data_arr_t& data, size_t n)
{
    if (data.size() < n)
        data.resize(n, lib_cplx_t(0.0, 0.0));
}

// The square root grows with its argument (and rounds correctly), so the largest magnitude
// is the root of the largest power: one root instead of one per value. Four running maxima
// keep the comparisons from waiting on each other; a maximum does not depend on the order,
// and NaN values are skipped either way.
double lib_common_t::get_cplx_arr_max_mag(const lib_iq_data_arr_t& data)
{
    const lib_cplx_t* p = data.data();
    return std::sqrt(
        max_in_halves(data.size(), 0.0, [p](size_t first, size_t last) { return max_power(p, first, last); }));
}

double lib_common_t::_max_component(const lib_iq_data_arr_t& data)
{
    const lib_cplx_t* p = data.data();
    return max_in_halves(data.size(), -1.0,
                         [p](size_t first, size_t last) { return max_component(p, first, last); });
}

// Extends by whole copies, never by part of one, so the data stays periodic and the length may
// exceed n: 3 values padded to 7 become 9. Callers must go on with the returned length rather than
// n.
unsigned lib_common_t::pad_array_crc(lib_iq_data_arr_t& data, size_t n)
{
    if (data.empty()) {
        lib_report_t::line("lib_common_t::pad_array_crc", "Empty Data Array!");
        data.assign(n, lib_cplx_t(0.0, 0.0));
        return static_cast<unsigned>(n);
    }
    const size_t len = data.size();
    if (n <= len)
        return static_cast<unsigned>(len);
    const auto k = static_cast<size_t>(std::ceil(static_cast<double>(n) / static_cast<double>(len)));
    if (k <= 1)
        return static_cast<unsigned>(len);
    data.reserve(k * len);
    for (size_t copy = 1; copy < k; ++copy)
        data.insert(data.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(len));
    return static_cast<unsigned>(k * len);
}

// The magnitude is tested, so a negative sum is accepted as a divisor.
bool lib_common_t::_check_divisor(const char* where, const char* what, double s)
{
    if (std::fabs(s) < SMALL) {
        lib_report_t::line(where, std::string("Data array has a too small ") + what + ": " +
                                      lib_report_t::str(s));
        return false;
    }
    return true;
}

// The callers pass s through _check_divisor first; nothing is tested here.
void lib_common_t::_divide(lib_iq_data_arr_t& data, double s)
{
    lib_cplx_t* p = data.data();
    in_halves(data.size(), [p, s](size_t first, size_t last) {
        for (size_t k = first; k < last; ++k)
            p[k] = lib_cplx_t(p[k].real() / s, p[k].imag() / s);
    });
}

// Afterwards the squares add up to 1: {3, 4} has the root 5 and becomes {0.6, 0.8}.
void lib_common_t::filter_energy_normalize(lib_real_arr_t& data)
{
    const char* where = "lib_common_t::filter_energy_normalize";
    if (data.empty())
        return lib_report_t::line(where, EMPTY_TEXT);
    double sum = 0.0;
    for (double x : data)
        sum += x * x;
    const double s = std::sqrt(sum);
    if (!_check_divisor(where, "erengy", s))
        return;
    for (double& x : data)
        x /= s;
}

// Signs count here: {1, 2, 1} becomes {0.25, 0.5, 0.25}, but {1, -1} sums to 0 and is left as it
// was.
void lib_common_t::sum_normalize(lib_real_arr_t& data)
{
    const char* where = "lib_common_t::sum_normalize";
    if (data.empty())
        return lib_report_t::line(where, EMPTY_TEXT);
    double s = 0.0;
    for (double x : data)
        s += x;
    if (!_check_divisor(where, "sum", s))
        return;
    for (double& x : data)
        x /= s;
}

void lib_common_t::sum_normalize(lib_iq_data_arr_t& data)
{
    const char* where = "lib_common_t::sum_normalize";
    if (data.empty())
        return lib_report_t::line(where, EMPTY_TEXT);
    // Magnitudes are added, so opposite values do not cancel: {1, -1} becomes {0.5, -0.5}. Unlike
    // a maximum, a floating-point sum depends on the order of its additions, so splitting this
    // loop could change the last digits.
    double s = 0.0;
    for (const auto& z : data)
        s += get_cplx_mag(z);
    if (_check_divisor(where, "sum", s))
        _divide(data, s);
}

// x / s * 1 is x / s exactly: one pass serves both.
void lib_common_t::max_normalize(lib_iq_data_arr_t& data)
{
    max_normalize(data, 1.0);
}

// Each value divided, then multiplied, exactly as the two passes would do it.
void lib_common_t::max_normalize(lib_iq_data_arr_t& data, double factor)
{
    const char* where = "lib_common_t::max_normalize";
    if (data.empty())
        return lib_report_t::line(where, EMPTY_TEXT);
    // The peak is that of a single component, not of the magnitude: 3+4i alone becomes 0.75+1i
    // with a factor of 1.
    const double s = _max_component(data);
    // A refused divisor does not end the work as it does in the other normalizers: the factor is
    // still applied below.
    const bool divide = _check_divisor(where, "max_value", s);
    lib_cplx_t* p = data.data();
    in_halves(data.size(), [p, s, factor, divide](size_t first, size_t last) {
        for (size_t k = first; k < last; ++k)
            p[k] = divide ? lib_cplx_t(p[k].real() / s * factor, p[k].imag() / s * factor)
                          : lib_cplx_t(p[k].real() * factor, p[k].imag() * factor);
    });
}

// Scales the longest vector to length 1, so 3+4i alone becomes 0.6+0.8i.
void lib_common_t::mag_normalize(lib_iq_data_arr_t& data)
{
    const char* where = "lib_common_t::mag_normalize";
    if (data.empty())
        return lib_report_t::line(where, EMPTY_TEXT);
    const double s = get_cplx_arr_max_mag(data);
    if (_check_divisor(where, "max_mag", s))
        _divide(data, s);
}

// The largest magnitude is the same in either order of the halves: find it first, then
// swap and divide in one pass.
void lib_common_t::half_swap_mag_normalize(lib_iq_data_arr_t& data)
{
    const char* where = "lib_common_t::mag_normalize";
    const size_t n = data.size(), h = n / 2;
    if (data.empty())
        return lib_report_t::line(where, EMPTY_TEXT);
    // An odd length has no equal halves to exchange in pairs. The rotation puts the first value in
    // the middle: 0 1 2 3 4 becomes 3 4 0 1 2.
    if (n % 2 != 0) {
        std::rotate(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(h + 1), data.end());
        return mag_normalize(data);
    }
    const double s = get_cplx_arr_max_mag(data);
    // Without a usable divisor the halves are still swapped, just not scaled.
    if (!_check_divisor(where, "max_mag", s))
        return void(std::swap_ranges(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(h),
                                     data.begin() + static_cast<std::ptrdiff_t>(h)));
    lib_cplx_t* low = data.data();
    lib_cplx_t* high = low + h;
    // The ranges count pairs, so two ranges run at once only from 524288 values on. Step k touches
    // only low[k] and high[k], which keeps the ranges apart.
    in_halves(h, [low, high, s](size_t first, size_t last) {
        for (size_t k = first; k < last; ++k) {
            // Both values are copied before either place is overwritten.
            const lib_cplx_t a = low[k], b = high[k];
            low[k] = lib_cplx_t(b.real() / s, b.imag() / s);
            high[k] = lib_cplx_t(a.real() / s, a.imag() / s);
        }
    });
}

void lib_common_t::rms_normalize(lib_iq_data_arr_t& data)
{
    const char* where = "lib_common_t::rms_normalize";
    if (data.empty())
        return lib_report_t::line(where, EMPTY_TEXT);
    const double s = plib_t::get_cplx_arr_rms(data);
    // An array with too small a divisor is reported and keeps its values.
    if (_check_divisor(where, "rms", s))
        _divide(data, s);
}
