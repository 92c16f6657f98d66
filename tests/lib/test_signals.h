#pragma once
// Signals and designs the engine's tests build again and again.

#include <random>

#include "lib_modulation_config.h"
#include "lib_types.h"
#include "plib_types.h"

namespace test_signals {

// Seeded complex Gaussian values, unit variance per component.
inline lib_iq_data_arr_t random_signal(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> g;
    lib_iq_data_arr_t x(n);
    for (auto& z : x)
        z = {g(rng), g(rng)};
    return x;
}

// An APSK/QAM-family design from PN9 at 10 000 symbols/s with `ratio` samples per symbol.
inline lib_modulation_config_t design(int32_t type, plib_filter_type_t filter, double alpha, uint32_t ratio,
                                      uint32_t symbols)
{
    lib_modulation_config_t c;
    c.modulator_type = 0;
    c.symbol_rate = 10000;
    c.oversampling_ratio = ratio;
    c.data_source_type = 1;
    c.symbol_length = symbols;
    c.constellation_type = type;
    c.filter = {filter, alpha, 64};
    return c;
}

}  // namespace test_signals
