// Complex numbers and constellation maps as text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plib_func.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    plib_func_t::parse_complex(text);
    // Whatever map the text yields, also from malformed input, goes back through the writer, so
    // both directions see the same odd maps.
    const lib_constellation_map_t map = plib_func_t::string_to_constellation_map(text);
    plib_func_t::constellation_map_to_string(map);
    plib_func_t::to_int(text, 0, 10);
    plib_func_t::to_double(text, 0.0);
    return 0;
}
