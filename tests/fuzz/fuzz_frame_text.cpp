// The time structure's texts (fields, slots, marker channels) and the plan over them: any
// input reads or is refused with a reason, never a crash or a loop beyond the sample limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib_frame_plan.h"
#include "lib_frame_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    lib_frame_config_t c;
    std::string reason;
    lib_frame_text_t::read_fields(text, c.fields, reason);
    lib_frame_text_t::read_slots(text, c.slot_list, reason);
    for (int m = 0; m < 4; ++m)
        lib_frame_text_t::read_marker(text, m, c.markers[size_t(m)], reason);
    bool zero = true;
    double db = 0;
    lib_frame_text_t::read_off_level(text, zero, db, reason);
    lib_frame_design_info_t d;
    d.samples_per_symbol = 2 + size % 31;
    lib_frame_plan_t p;
    lib_frame_plan_t::make(c, d, p, reason);
    return 0;
}
