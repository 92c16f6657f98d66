#pragma once
// Statuses in words, for the user: "resource not found (VI_ERROR_RSRC_NFOUND)" rather than
// -1073807343.

#include <string>

#include "visa_types.h"

class visa_status_t {
public:
    // The status's name, or its number in hexadecimal for one this program does not know.
    static std::string name(tarvex_visa::ViStatus status);
    // What it means, in a few words; empty for an unknown status.
    static std::string meaning(tarvex_visa::ViStatus status);
    // "meaning (NAME)", or the name alone.
    static std::string describe(tarvex_visa::ViStatus status);
};
