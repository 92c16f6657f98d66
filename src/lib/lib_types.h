#pragma once
// Array and map types shared by the whole signal chain and carried between threads.

#include <complex>
#include <cstdint>
#include <map>
#include <vector>

using lib_cplx_t = std::complex<double>;
// Complex samples: I is the real part, Q the imaginary part.
using lib_iq_data_arr_t = std::vector<lib_cplx_t>;
// Real samples: filter taps, chart coordinates.
using lib_real_arr_t = std::vector<double>;
// One bit per element, each 0 or 1.
using lib_bit_arr_t = std::vector<uint8_t>;
using lib_symbol_arr_t = std::vector<uint32_t>;
// Symbol value (ascending) to constellation point.
using lib_constellation_map_t = std::map<uint32_t, lib_cplx_t>;

// Full-scale level of every generated waveform: 29490 / 32768.
constexpr double LIB_FULL_SCALE = 0.89996337890625;
