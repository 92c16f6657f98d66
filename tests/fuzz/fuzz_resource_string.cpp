// Instrument resource strings and search expressions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "visa_address.h"
#include "visa_builtin_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    visa_address_t::parse(text);
    const size_t half = size / 2;
    // The two halves give matches two unrelated strings. The first is capped at 64 characters: 200
    // input bytes give 64 and 100.
    visa_builtin_backend_t::matches(text.substr(0, std::min<size_t>(half, 64)), text.substr(half));
    return 0;
}
