#pragma once
// The user-defined constellation; its map is set from outside only.

#include "lib_constellation_base.h"

class lib_constellation_custom_t : public lib_constellation_base_t {
public:
    explicit lib_constellation_custom_t(uint32_t constellation_type = 29);

    bool generate_default_constellation() override;
    // Refuses to map an invalid map.
    void get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out) override;

protected:
    void _update_symbol_number_by_type() override;
};
