#pragma once
// Stateless numeric routines shared by every stage of the signal chain: point counts,
// the one FFT length rule, decibels, map/array conversions, cyclic extension and the
// normalisations. None throws; bad input gives a report line and leaves data unchanged.

#include <string>

#include "lib_types.h"

class lib_common_t {
public:
    // Values whose magnitude is below this are too small to divide by.
    static constexpr double SMALL = 1e-12;

    static int get_constellation_point(int constellation_type);
    static int get_bits_per_symbol(int constellation_type, int custom_point_count);
    static bool is_power_of_two(unsigned n);
    static bool is_square_number(unsigned n);
    static unsigned calc_fft_len(unsigned n);

    static double get_cplx_mag(const lib_cplx_t& z);
    // a * b by the textbook formula: no library call for the infinite and NaN cases, which
    // hot loops of finite values do not need.
    static lib_cplx_t cplx_mul(lib_cplx_t a, lib_cplx_t b)
    {
        return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
    }
    static double get_cplx_phase(const lib_cplx_t& z);
    static double wrap_phase(double angle);
    static double to_db(double a, double b);
    static double get_cplx_db(const lib_cplx_t& z);

    static void get_map_key_arr(const lib_constellation_map_t& map, std::vector<int>& out);
    static void get_map_value_arr(const lib_constellation_map_t& map, lib_iq_data_arr_t& out);
    static void set_map_value_arr(const lib_iq_data_arr_t& values, lib_constellation_map_t& map);
    static void real_to_cplx_arr(const lib_real_arr_t& in, lib_iq_data_arr_t& out);
    static void zero_extend_arr(lib_iq_data_arr_t& data, size_t n);
    static double get_cplx_arr_max_mag(const lib_iq_data_arr_t& data);
    static unsigned pad_array_crc(lib_iq_data_arr_t& data, size_t n);

    static void filter_energy_normalize(lib_real_arr_t& data);
    static void sum_normalize(lib_real_arr_t& data);
    static void sum_normalize(lib_iq_data_arr_t& data);
    static void max_normalize(lib_iq_data_arr_t& data);
    // max_normalize, then every value multiplied by factor (in the same pass).
    static void max_normalize(lib_iq_data_arr_t& data, double factor);
    static void mag_normalize(lib_iq_data_arr_t& data);
    // The halves swapped (zero frequency to the middle), then mag_normalize, in one pass.
    static void half_swap_mag_normalize(lib_iq_data_arr_t& data);
    static void rms_normalize(lib_iq_data_arr_t& data);

private:
    // Checks the statistic, reports when it is too small; true when it may be divided by.
    static bool _check_divisor(const char* where, const char* what, double s);
    static void _divide(lib_iq_data_arr_t& data, double s);
    static double _max_component(const lib_iq_data_arr_t& data);
};
