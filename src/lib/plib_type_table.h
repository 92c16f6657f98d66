#pragma once
// One table per vocabulary: every layer (name tables, point counts, the mappers' supported
// types, the view model's rules, the panels' selectors) reads its codes from here, so adding
// a constellation or a filter means adding one row.

#include <cstdint>
#include <vector>

#include "plib_types.h"

// Which mapper class serves a constellation type (and how its default map is drawn).
enum class plib_layout_t {
    NONE,       // not produced by a mapper (multitone)
    ASK,
    PR_ASK,
    PSK,
    OQPSK,
    DPSK,
    HALF_DPSK,  // PI/4-DQPSK, PI/8-D8PSK: phases on a 2M-point circle
    APSK,
    QAM,
    FSK,
    MSK,
    CUSTOM,
};

struct plib_constellation_row_t {
    int32_t code;          // user constellation type, stored in state files
    const char* name;      // name-table text; nullptr where the type has none (Custom)
    int32_t family;        // user modulator type
    int32_t library_type;  // library constellation type; -1 when never sent to the library
    int points;            // constellation points; 0 where the custom map decides
    int bits;              // bits per symbol, integer part of log2(points)
    plib_layout_t layout;
    int selector_order;    // position in the panel's selector; -1 when not offered
};

// What a filter's alpha means.
enum class plib_alpha_kind_t { UNUSED, ROLL_OFF, BT };

struct plib_filter_row_t {
    int32_t code;
    const char* name;
    plib_alpha_kind_t alpha_kind;
    double alpha_min;
    double alpha_max;
    bool oqpsk_only;
    int selector_order;
};

struct plib_data_source_row_t {
    int32_t code;          // user data source type
    const char* name;      // name-table text (waveform file header)
    const char* label;     // data source panel text
    int32_t library_code;  // what the symbol data source is told
};

// How a library data-source code makes its bits.
enum class plib_bit_generator_t { PN, PRBS, BIT_ARRAY };

struct plib_library_source_row_t {
    int32_t code;
    plib_bit_generator_t generator;
    unsigned order;  // register length; 0 for the bit array
};

struct plib_modulator_row_t {
    int32_t code;          // user modulator type (modulation panel tab)
    const char* label;     // family button text
    int32_t library_type;  // -1: never sent to the modulation library
};

class plib_type_table_t {
public:
    static const std::vector<plib_constellation_row_t>& constellations();
    static const std::vector<plib_filter_row_t>& filters();
    static const std::vector<plib_data_source_row_t>& data_sources();
    static const std::vector<plib_library_source_row_t>& library_sources();
    static const std::vector<plib_modulator_row_t>& modulators();

    // nullptr when the code has no row.
    static const plib_constellation_row_t* constellation(int32_t code);
    static const plib_constellation_row_t* library_constellation(int32_t library_type);
    static const plib_filter_row_t* filter(int32_t code);
    static const plib_data_source_row_t* data_source(int32_t code);
    static const plib_library_source_row_t* library_source(int32_t code);
    static const plib_modulator_row_t* modulator(int32_t code);

    // The library types one mapper class serves, ascending.
    static std::vector<uint32_t> library_types(plib_layout_t layout);
    // The types a family's selector offers, in display order.
    static std::vector<const plib_constellation_row_t*> selector(int32_t family);
    static std::vector<const plib_filter_row_t*> filter_selector();
    // True when code is a constellation type of that family.
    static bool is_family_type(int32_t family, int32_t code);
};
