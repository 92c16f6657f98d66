/*
 * Maps user-side codes to library codes and names through the rows of the type table, and converts
 * numbers, complex points and constellation maps to and from text. The name maps are built from
 * the table on first use and then serve both lookup directions. Text parsing is layered: a
 * constellation string is split into pieces, each point goes through parse_complex(), and plain
 * numbers end in to_int() or to_double(), which report a failure and fall back to a default. Two
 * array helpers find the range of a series and the neighbours of a value.
 */
#include "plib_func.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "lib_report.h"
#include "plib_type_table.h"

// A missing row and a row with a negative library_type are both treated as unexpected. Since 0
// passes the row test, a returned 0 does not by itself tell a caller that the lookup failed; the
// report does.
int32_t plib_func_t::transfer_modulator_type(int32_t user_type)
{
    const plib_modulator_row_t* row = plib_type_table_t::modulator(user_type);
    if (row == nullptr || row->library_type < 0) {
        lib_report_t::line("plib_func_t::transfer_modulator_type", "Unexpected Modulator Type!");
        return 0;
    }
    return row->library_type;
}

int32_t plib_func_t::transfer_constellation_type(int32_t user_type)
{
    const plib_constellation_row_t* row = plib_type_table_t::constellation(user_type);
    if (row == nullptr || row->library_type < 0) {
        lib_report_t::line("plib_func_t::transfer_constellation_type", "Unexpected Constellation Type!");
        return 0;
    }
    return row->library_type;
}

int32_t plib_func_t::transfer_data_source_type(int32_t user_type)
{
    const plib_data_source_row_t* row = plib_type_table_t::data_source(user_type);
    // Anything without a row (above 6) takes its bits from the array, like user file and pattern.
    return row == nullptr ? LIB_DATA_SOURCE_BIT_ARRAY : row->library_code;
}

int32_t plib_func_t::get_modulator_type(int32_t user_constellation_type)
{
    const plib_constellation_row_t* row = plib_type_table_t::constellation(user_constellation_type);
    if (row != nullptr)
        return row->family;
    // Below the table counts as the first family, above it as custom.
    return user_constellation_type < 0 ? PLIB_MODULATOR_APSK_QAM : PLIB_MODULATOR_CUSTOM;
}

namespace {
// Rows without a name are left out, so their codes look up as an empty string and cannot be found
// by name. If two rows shared a code, the later one would win.
template <typename Row>
std::map<int32_t, std::string> names_of(const std::vector<Row>& rows)
{
    std::map<int32_t, std::string> names;
    for (const Row& r : rows)
        if (r.name != nullptr)
            names[r.code] = r.name;
    return names;
}
}  // namespace

const std::map<int32_t, std::string>& plib_func_t::data_source_type_names()
{
    // A function-local static is initialized once even when several threads arrive together, and
    // the map is only read afterwards, so the returned reference stays valid for concurrent
    // readers.
    static const std::map<int32_t, std::string> names = names_of(plib_type_table_t::data_sources());
    return names;
}

const std::map<int32_t, std::string>& plib_func_t::constellation_type_names()
{
    static const std::map<int32_t, std::string> names = names_of(plib_type_table_t::constellations());
    return names;
}

const std::map<int32_t, std::string>& plib_func_t::filter_type_names()
{
    static const std::map<int32_t, std::string> names = names_of(plib_type_table_t::filters());
    return names;
}

std::string plib_func_t::_lookup(const std::map<int32_t, std::string>& table, int32_t value)
{
    auto it = table.find(value);
    return it == table.end() ? std::string() : it->second;
}

// The maps are keyed by code, so searching by text is a linear scan with an exact, case-sensitive
// match. On failure value keeps what the caller put there.
bool plib_func_t::_find(const std::map<int32_t, std::string>& table, const std::string& name,
                        int32_t& value)
{
    for (const auto& [key, text] : table) {
        if (text == name) {
            value = key;
            return true;
        }
    }
    return false;
}

std::string plib_func_t::get_data_source_name(int32_t value) { return _lookup(data_source_type_names(), value); }
std::string plib_func_t::get_constellation_name(int32_t value) { return _lookup(constellation_type_names(), value); }
std::string plib_func_t::get_filter_name(int32_t value) { return _lookup(filter_type_names(), value); }

bool plib_func_t::find_data_source_value(const std::string& name, int32_t& value)
{
    return _find(data_source_type_names(), name, value);
}

bool plib_func_t::find_constellation_value(const std::string& name, int32_t& value)
{
    return _find(constellation_type_names(), name, value);
}

bool plib_func_t::find_filter_value(const std::string& name, int32_t& value)
{
    return _find(filter_type_names(), name, value);
}

lib_bit_arr_t plib_func_t::bit_string_to_arr(const std::string& text)
{
    lib_bit_arr_t bits;
    bits.reserve(text.size());
    // Only the character '0' gives a 0; any other character, a space included, becomes a 1, and
    // the result has one element per character.
    for (char c : text)
        bits.push_back(c == '0' ? 0 : 1);
    return bits;
}

void plib_func_t::_report_conversion(const char* op, const char* kind, const std::string& text)
{
    lib_report_t::raw(std::string("[") + op + "] catch => " + kind + " (" + text + ")\n");
}

// std::stoi skips leading blanks and stops at the first character that is not a digit of the base,
// so "12ab" gives 12 without a report. The default is returned only when no number can be read or
// it does not fit an int.
int plib_func_t::to_int(const std::string& text, int default_value, int base)
{
    try {
        return std::stoi(text, nullptr, base);
    } catch (const std::invalid_argument&) {
        _report_conversion("stoi", "Invalid_argument", text);
    } catch (const std::out_of_range&) {
        _report_conversion("stoi", "Out of range", text);
    } catch (...) {
        _report_conversion("stoi", "Something else", text);
    }
    return default_value;
}

double plib_func_t::to_double(const std::string& text, double default_value)
{
    try {
        return std::stod(text);
    } catch (const std::invalid_argument&) {
        _report_conversion("stod", "Invalid_argument", text);
    } catch (const std::out_of_range&) {
        _report_conversion("stod", "Out of range", text);
    } catch (...) {
        _report_conversion("stod", "Something else", text);
    }
    return default_value;
}

// "a+bj", "a-bj", "+bj", "-bj": number, sign character, number; or sign character, number.
bool plib_func_t::_parse_complex_stream(const std::string& text, lib_cplx_t& value)
{
    {
        std::istringstream is(text);
        is.imbue(std::locale::classic());
        double re = 0.0, im = 0.0;
        char sign = 0;
        if (is >> re >> sign >> im) {
            value = lib_cplx_t(re, sign == '-' ? -im : im);
            return true;
        }
    }
    // A fresh stream is needed because the first attempt has consumed text and is in a failed
    // state. For "-2j" that attempt reads -2 as the real part and 'j' as the sign, then finds no
    // number; this one reads '-' and 2 and gives (0, -2).
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    double im = 0.0;
    char sign = 0;
    if (is >> sign >> im) {
        value = lib_cplx_t(0.0, sign == '-' ? -im : im);
        return true;
    }
    return false;
}

// The comma form is tested first: "1,2" gives (1, 2) and "1," gives (1, 0). Text ending in 'j' is
// then tried as a complex number, and whatever remains is read as a real value, with 0 and a
// report if that fails.
lib_cplx_t plib_func_t::parse_complex(const std::string& text)
{
    const auto comma = text.find(',');
    if (comma != std::string::npos) {
        const double re = to_double(text.substr(0, comma), 0.0);
        const std::string rest = text.substr(comma + 1);
        return lib_cplx_t(re, rest.empty() ? 0.0 : to_double(rest, 0.0));
    }
    lib_cplx_t value;
    if (!text.empty() && text.back() == 'j' && _parse_complex_stream(text, value))
        return value;
    return lib_cplx_t(to_double(text, 0.0), 0.0);
}

std::string plib_func_t::complex_to_string(const lib_cplx_t& value)
{
    // Adding 0.0 turns a negative zero into zero, so that "1+-0j" is never written.
    const double im = value.imag() + 0.0;
    char buf[96];
    // A negative imaginary part prints its own minus, so only the other format adds a sign: (1,
    // -2) becomes "1-2j". Six significant digits are kept, so 0.70710678 is written as 0.707107.
    std::snprintf(buf, sizeof buf, im >= 0.0 ? "%.6g+%.6gj" : "%.6g%.6gj", value.real(), im);
    return buf;
}

std::string plib_func_t::constellation_map_to_string(const lib_constellation_map_t& map)
{
    std::string text;
    for (const auto& [key, point] : map) {
        if (!text.empty())
            text += ',';
        // Keys and points alternate with the same separator, as in "0,1+0j,1,-1+0j"; this relies
        // on complex_to_string() putting no comma between the two parts of a point.
        text += std::to_string(key) + ',' + complex_to_string(point);
    }
    return text;
}

lib_constellation_map_t plib_func_t::string_to_constellation_map(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream is(text);
    // Empty pieces are dropped, so a doubled or trailing comma does not shift the pairing of keys
    // and points.
    while (std::getline(is, piece, ','))
        if (!piece.empty())
            pieces.push_back(piece);

    lib_constellation_map_t map;
    // Comparing i + 1 with the size ignores a last key that has no point, and avoids the unsigned
    // wrap that size() - 1 would have on an empty list. A repeated key keeps its last point.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        const int key = to_int(pieces[i], 0, 10);
        map[static_cast<uint32_t>(key)] = parse_complex(pieces[i + 1]);
    }
    return map;
}

std::pair<double, double> plib_func_t::get_min_max(const double* data, size_t n)
{
    // The start values are the opposite extremes, so the first ordinary sample replaces both.
    // Passing the running value as the first argument matters: a comparison with NaN is false, so
    // std::min and std::max then keep the running value and skip the NaN.
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    for (size_t i = 0; i < n; ++i) {
        lo = std::min(lo, data[i]);
        hi = std::max(hi, data[i]);
    }
    return {lo, hi};
}

bool plib_func_t::find_bracket(const double* data, size_t n, double value, size_t& lower, size_t& upper)
{
    lower = upper = 0;
    // Written as a negated range test so that a NaN value is rejected too. Passing it guarantees
    // that the search below finds an element inside the array.
    if (n == 0 || !(value >= data[0] && value <= data[n - 1]))
        return false;
    const double* it = std::lower_bound(data, data + n, value);
    const size_t i = static_cast<size_t>(it - data);
    if (*it == value) {
        lower = upper = i;
    } else {
        // i is at least 1 here, because value >= data[0] and an equal first element took the other
        // branch. In {1, 3, 5}, the value 4 stops at index 2 and gives 1 and 2, while 3 gives 1
        // twice.
        lower = i - 1;
        upper = i;
    }
    return true;
}
