#pragma once
// Translations between user-side and library-side enumerations, the name tables used in
// files and on screen, and the text conversions shared by persistence and editors.
// All static, stateless and callable from any thread; none of them throws.

#include <map>
#include <string>

#include "lib_types.h"
#include "plib_types.h"

class plib_func_t {
public:
    static int32_t transfer_modulator_type(int32_t user_type);
    static int32_t transfer_constellation_type(int32_t user_type);
    static int32_t transfer_data_source_type(int32_t user_type);
    static int32_t get_modulator_type(int32_t user_constellation_type);

    static std::string get_data_source_name(int32_t value);
    static std::string get_constellation_name(int32_t value);
    static std::string get_filter_name(int32_t value);
    // Reverse lookups for file headers: first entry (ascending key) with the same text.
    static bool find_data_source_value(const std::string& name, int32_t& value);
    static bool find_constellation_value(const std::string& name, int32_t& value);
    static bool find_filter_value(const std::string& name, int32_t& value);

    static const std::map<int32_t, std::string>& data_source_type_names();
    static const std::map<int32_t, std::string>& constellation_type_names();
    static const std::map<int32_t, std::string>& filter_type_names();

    static lib_bit_arr_t bit_string_to_arr(const std::string& text);
    static int to_int(const std::string& text, int default_value, int base = 10);
    static double to_double(const std::string& text, double default_value);

    // (minimum, maximum) in one pass; (+max double, -max double) for an empty array.
    static std::pair<double, double> get_min_max(const double* data, size_t n);
    // Binary search in an ascending array: equal element -> both indices i; between -> i, i+1.
    static bool find_bracket(const double* data, size_t n, double value, size_t& lower, size_t& upper);

    static lib_cplx_t parse_complex(const std::string& text);
    static std::string complex_to_string(const lib_cplx_t& value);
    static std::string constellation_map_to_string(const lib_constellation_map_t& map);
    static lib_constellation_map_t string_to_constellation_map(const std::string& text);

private:
    static std::string _lookup(const std::map<int32_t, std::string>& table, int32_t value);
    static bool _find(const std::map<int32_t, std::string>& table, const std::string& name,
                      int32_t& value);
    static void _report_conversion(const char* op, const char* kind, const std::string& text);
    static bool _parse_complex_stream(const std::string& text, lib_cplx_t& value);
};
