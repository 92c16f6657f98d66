/*
 * Forwards test calls to steps of seven library classes that are otherwise closed to them. Each
 * function passes its arguments straight on and adds no check, so a caller must meet the step's
 * own preconditions. Most steps are static; those of lib_multitone_t and lib_phase_descent_t work
 * on the object passed in.
 */
#pragma once
// The library's internal steps that tests check one by one: the classes name this struct
// their friend, and tests call the steps through it, on purpose.

#include <vector>

#include "lib_crest_reduction.h"
#include "lib_multitone.h"
#include "lib_phase_descent.h"
#include "lib_phase_noise.h"
#include "lib_prbs_code.h"
#include "lib_symbol_data.h"
#include "lib_window_function.h"

// Holds no state and needs no instance. The friend declarations in the library go by this struct's
// name, so renaming it here alone would cut off the access.
struct lib_test_access_t {
    static double crest_db(const lib_iq_data_arr_t& x) { return lib_crest_reduction_t::_crest_db(x); }
    static bool is_peak(const lib_iq_data_arr_t& x, size_t j, double p)
    {
        return lib_crest_reduction_t::_is_peak(x, j, p);
    }
    // The gradient is passed by non-const reference for the step to write, next to the returned
    // value. The object is not const either, unlike the multitone steps below.
    static double evaluate(lib_phase_descent_t& d, const std::vector<double>& phases, std::vector<double>& gradient)
    {
        return d._evaluate(phases, gradient);
    }
    static void set_stage(lib_phase_descent_t& d, int power, double scale) { d._set_stage(power, scale); }
    static void window(lib_iq_data_arr_t& w, size_t n, int type, bool normalise)
    {
        lib_window_function_t::_generate_win_data_arr(w, n, type, normalise);
    }
    static double draw_lines(lib_cplx_t* t, size_t n, double fs, const std::vector<lib_phase_noise_point_t>& profile,
                             uint64_t seed)
    {
        return lib_phase_noise_t::_draw_lines(t, n, fs, profile, seed);
    }
    static void odd_phase(const lib_cplx_t* t, size_t n, double* phase) { lib_phase_noise_t::_odd_phase(t, n, phase); }
    static void even_phase(lib_cplx_t* t, size_t n, double* phase) { lib_phase_noise_t::_even_phase(t, n, phase); }
    static std::vector<double> tone_freqs(const lib_multitone_t& m) { return m._get_tone_freqs(); }
    static size_t ifft_len(const lib_multitone_t& m) { return m._calc_ifft_len(); }
    static double half_spacing(const lib_multitone_t& m) { return m._calc_half_spacing(); }
    static void prbs_sequence(lib_bit_arr_t& bits, unsigned length)
    {
        lib_prbs_code_t::_generate_prbs_sequence(bits, length);
    }
    static uint8_t next_prbs_bit(const lib_bit_arr_t& reg) { return lib_prbs_code_t::_calc_next_bit_by_prbs(reg); }
    static void pn_sequence(uint32_t order, lib_bit_arr_t& bits)
    {
        lib_symbol_data_t::_generate_pn_sequence(order, bits);
    }
    // Returns nothing: seed and mask are the results, handed back through the references.
    static void pn_seed_mask(uint32_t order, uint32_t& seed, uint32_t& mask)
    {
        lib_symbol_data_t::_get_pn_default_seed_mask(order, seed, mask);
    }
};
