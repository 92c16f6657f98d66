#pragma once
// Phase-reversal ASK: two amplitudes, alternate symbols negated.

#include "lib_constellation_base.h"

class lib_constellation_pr_ask_t : public lib_constellation_base_t {
public:
    explicit lib_constellation_pr_ask_t(uint32_t constellation_type = 1);

    static constexpr double DEPTH = 0.9;

    bool generate_default_constellation() override;
    // Every second symbol of the stream is sent with reversed phase.
    void get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out) override;
    static bool generate_default_pr_ask_constellation(uint32_t m, lib_constellation_map_t& map,
                                                      bool gray, double depth);
};
