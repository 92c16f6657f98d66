#pragma once
// The user-defined constellation family; bits per symbol come from the user's map.

#include "lib_constellation_custom.h"
#include "lib_modulation_base.h"

class lib_modulation_custom_t : public lib_modulation_base_t {
public:
    lib_modulation_custom_t();

    bool set_constellation_type(int32_t type) override;
    bool set_filter_type(int32_t type) override;

private:
    lib_constellation_custom_t m_custom{LIB_CONST_CUSTOM};

protected:
    void _set_constellation_inst() override;
};
