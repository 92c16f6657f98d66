#include "plib_func.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "lib_report.h"

int32_t plib_func_t::transfer_modulator_type(int32_t user_type)
{
    switch (user_type) {
    case PLIB_MODULATOR_APSK_QAM: return LIB_MODULATOR_APSK_QAM;
    case PLIB_MODULATOR_MFSK: return LIB_MODULATOR_FSK;
    case PLIB_MODULATOR_CUSTOM: return LIB_MODULATOR_CUSTOM;
    default:
        lib_report_t::line("plib_func_t::transfer_modulator_type", "Unexpected Modulator Type!");
        return 0;
    }
}

int32_t plib_func_t::transfer_constellation_type(int32_t user_type)
{
    if (user_type >= PLIB_CONST_2ASK && user_type <= PLIB_CONST_16FSK)
        return user_type;
    if (user_type == PLIB_CONST_CUSTOM)
        return LIB_CONST_CUSTOM;
    lib_report_t::line("plib_func_t::transfer_constellation_type", "Unexpected Constellation Type!");
    return 0;
}

int32_t plib_func_t::transfer_data_source_type(int32_t user_type)
{
    switch (user_type) {
    case PLIB_DATA_SOURCE_PN7: return LIB_DATA_SOURCE_PN7;
    case PLIB_DATA_SOURCE_PN9: return LIB_DATA_SOURCE_PN9;
    case PLIB_DATA_SOURCE_PN15: return LIB_DATA_SOURCE_PN15;
    case PLIB_DATA_SOURCE_PN23: return LIB_DATA_SOURCE_PN23;
    case PLIB_DATA_SOURCE_PRBS31: return LIB_DATA_SOURCE_PRBS31;
    default: return LIB_DATA_SOURCE_BIT_ARRAY;  // user file, custom pattern and anything above
    }
}

int32_t plib_func_t::get_modulator_type(int32_t user_constellation_type)
{
    if (user_constellation_type <= PLIB_CONST_1024QAM)
        return PLIB_MODULATOR_APSK_QAM;
    if (user_constellation_type <= PLIB_CONST_16FSK)
        return PLIB_MODULATOR_MFSK;
    if (user_constellation_type == PLIB_CONST_MULTITONE)
        return PLIB_MODULATOR_MULTITONE;
    return PLIB_MODULATOR_CUSTOM;
}

const std::map<int32_t, std::string>& plib_func_t::data_source_type_names()
{
    static const std::map<int32_t, std::string> names = {
        {0, "PN7"}, {1, "PN9"}, {2, "PN15"}, {3, "PN23"}, {4, "PRBS31"}, {5, "USER"}, {6, "CUSTOM"},
    };
    return names;
}

const std::map<int32_t, std::string>& plib_func_t::constellation_type_names()
{
    static const std::map<int32_t, std::string> names = {
        {0, "2ASK"},    {1, "PR-ASK"},     {2, "BPSK"},       {3, "QPSK"},
        {4, "OQPSK"},   {5, "8PSK"},       {6, "16PSK"},      {7, "DBPSK"},
        {8, "DQPSK"},   {9, "PI/4-DQPSK"}, {10, "D8PSK"},     {11, "PI/8-D8PSK"},
        {12, "D16PSK"}, {13, "16APSK"},    {14, "32APSK"},    {15, "4QAM"},
        {16, "8QAM"},   {17, "16QAM"},     {18, "32QAM"},     {19, "64QAM"},
        {20, "128QAM"}, {21, "256QAM"},    {22, "512QAM"},    {23, "1024QAM"},
        {24, "2FSK"},   {25, "MSK"},       {26, "4FSK"},      {27, "8FSK"},
        {28, "16FSK"},  {29, "Multitone2"},
    };
    return names;
}

const std::map<int32_t, std::string>& plib_func_t::filter_type_names()
{
    static const std::map<int32_t, std::string> names = {
        {0, "None"}, {1, "Raised Cosine"}, {2, "Root Cosine"}, {3, "Gaussian"}, {4, "Half Sine"},
    };
    return names;
}

std::string plib_func_t::_lookup(const std::map<int32_t, std::string>& table, int32_t value)
{
    auto it = table.find(value);
    return it == table.end() ? std::string() : it->second;
}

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
    for (char c : text)
        bits.push_back(c == '0' ? 0 : 1);
    return bits;
}

void plib_func_t::_report_conversion(const char* op, const char* kind, const std::string& text)
{
    lib_report_t::raw(std::string("[") + op + "] catch => " + kind + " (" + text + ")\n");
}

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
    std::snprintf(buf, sizeof buf, im >= 0.0 ? "%.6g+%.6gj" : "%.6g%.6gj", value.real(), im);
    return buf;
}

std::string plib_func_t::constellation_map_to_string(const lib_constellation_map_t& map)
{
    std::string text;
    for (const auto& [key, point] : map) {
        if (!text.empty())
            text += ',';
        text += std::to_string(key) + ',' + complex_to_string(point);
    }
    return text;
}

lib_constellation_map_t plib_func_t::string_to_constellation_map(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream is(text);
    while (std::getline(is, piece, ','))
        if (!piece.empty())
            pieces.push_back(piece);

    lib_constellation_map_t map;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        const int key = to_int(pieces[i], 0, 10);
        map[static_cast<uint32_t>(key)] = parse_complex(pieces[i + 1]);
    }
    return map;
}

std::pair<double, double> plib_func_t::get_min_max(const double* data, size_t n)
{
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
    if (n == 0 || !(value >= data[0] && value <= data[n - 1]))
        return false;
    const double* it = std::lower_bound(data, data + n, value);
    const size_t i = static_cast<size_t>(it - data);
    if (*it == value) {
        lower = upper = i;
    } else {
        lower = i - 1;
        upper = i;
    }
    return true;
}
