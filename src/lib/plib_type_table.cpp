/*
 * Holds the fixed tables that translate between user codes, library codes, names and panel
 * positions, and the lookups that read them. Each table is a static local built on the first call
 * to its accessor and handed out by const reference, so the row pointers given out by the lookups
 * stay valid until the program exits. Lookups scan a table from the top and give nullptr when no
 * row matches. The list builders pick rows from the same tables, and the two for the panels then
 * sort by selector_order, so table order and display order are independent.
 */
#include "plib_type_table.h"

#include <algorithm>

namespace {
using L = plib_layout_t;
constexpr int32_t APSK = PLIB_MODULATOR_APSK_QAM;
constexpr int32_t MFSK = PLIB_MODULATOR_MFSK;

// Works for any row type with an int32_t-like code member. The first match wins, so a duplicate
// code would hide the later row. The result points into the vector passed in, which must therefore
// outlive it; a temporary vector would leave it dangling.
template <typename Row>
const Row* find_row(const std::vector<Row>& rows, int32_t code)
{
    for (const Row& r : rows)
        if (r.code == code)
            return &r;
    return nullptr;
}
}  // namespace

// Rows stand in ascending library type, which library_types relies on. Selector positions count
// separately within each family, so 2ASK and 2FSK both have 0. User code 30 (Custom) maps to
// library type 29, while user code 29 (Multitone) has no library type, so a user code must go
// through its row and not be cast.
const std::vector<plib_constellation_row_t>& plib_type_table_t::constellations()
{
    // code, name, family, library type, points, bits, layout, selector position
    static const std::vector<plib_constellation_row_t> rows = {
        {PLIB_CONST_2ASK, "2ASK", APSK, 0, 2, 1, L::ASK, 0},
        {PLIB_CONST_PR_ASK, "PR-ASK", APSK, 1, 2, 1, L::PR_ASK, 1},
        {PLIB_CONST_BPSK, "BPSK", APSK, 2, 2, 1, L::PSK, 2},
        {PLIB_CONST_QPSK, "QPSK", APSK, 3, 4, 2, L::PSK, 4},
        {PLIB_CONST_OQPSK, "OQPSK", APSK, 4, 4, 2, L::OQPSK, 3},
        {PLIB_CONST_8PSK, "8PSK", APSK, 5, 8, 3, L::PSK, 5},
        {PLIB_CONST_16PSK, "16PSK", APSK, 6, 16, 4, L::PSK, -1},
        {PLIB_CONST_DBPSK, "DBPSK", APSK, 7, 2, 1, L::DPSK, 6},
        {PLIB_CONST_DQPSK, "DQPSK", APSK, 8, 4, 2, L::DPSK, 7},
        {PLIB_CONST_PI4_DQPSK, "PI/4-DQPSK", APSK, 9, 4, 2, L::HALF_DPSK, 8},
        {PLIB_CONST_D8PSK, "D8PSK", APSK, 10, 8, 3, L::DPSK, 9},
        {PLIB_CONST_PI8_D8PSK, "PI/8-D8PSK", APSK, 11, 8, 3, L::HALF_DPSK, 10},
        {PLIB_CONST_D16PSK, "D16PSK", APSK, 12, 16, 4, L::DPSK, -1},
        {PLIB_CONST_16APSK, "16APSK", APSK, 13, 16, 4, L::APSK, 11},
        {PLIB_CONST_32APSK, "32APSK", APSK, 14, 32, 5, L::APSK, 12},
        {PLIB_CONST_4QAM, "4QAM", APSK, 15, 4, 2, L::QAM, -1},
        {PLIB_CONST_8QAM, "8QAM", APSK, 16, 8, 3, L::QAM, 13},
        {PLIB_CONST_16QAM, "16QAM", APSK, 17, 16, 4, L::QAM, 14},
        {PLIB_CONST_32QAM, "32QAM", APSK, 18, 32, 5, L::QAM, 15},
        {PLIB_CONST_64QAM, "64QAM", APSK, 19, 64, 6, L::QAM, 16},
        {PLIB_CONST_128QAM, "128QAM", APSK, 20, 128, 7, L::QAM, 17},
        {PLIB_CONST_256QAM, "256QAM", APSK, 21, 256, 8, L::QAM, 18},
        {PLIB_CONST_512QAM, "512QAM", APSK, 22, 512, 9, L::QAM, 19},
        {PLIB_CONST_1024QAM, "1024QAM", APSK, 23, 1024, 10, L::QAM, 20},
        {PLIB_CONST_2FSK, "2FSK", MFSK, 24, 2, 1, L::FSK, 0},
        {PLIB_CONST_MSK, "MSK", MFSK, 25, 2, 1, L::MSK, 4},
        {PLIB_CONST_4FSK, "4FSK", MFSK, 26, 4, 2, L::FSK, 1},
        {PLIB_CONST_8FSK, "8FSK", MFSK, 27, 8, 3, L::FSK, 2},
        {PLIB_CONST_16FSK, "16FSK", MFSK, 28, 16, 4, L::FSK, 3},
        {PLIB_CONST_MULTITONE, "Multitone2", PLIB_MODULATOR_MULTITONE, -1, 0, 0, L::NONE, -1},
        {PLIB_CONST_CUSTOM, nullptr, PLIB_MODULATOR_CUSTOM, LIB_CONST_CUSTOM, 0, 0, L::CUSTOM, -1},
    };
    return rows;
}

// Where alpha is UNUSED its range is 0.0 to 0.0 and carries no meaning.
const std::vector<plib_filter_row_t>& plib_type_table_t::filters()
{
    // code, name, alpha meaning, alpha range, only for OQPSK, selector position
    static const std::vector<plib_filter_row_t> rows = {
        {PLIB_FILTER_NONE, "None", plib_alpha_kind_t::UNUSED, 0.0, 0.0, false, 0},
        {PLIB_FILTER_RAISED_COSINE, "Raised Cosine", plib_alpha_kind_t::ROLL_OFF, 0.01, 1.0, false, 2},
        {PLIB_FILTER_ROOT_COSINE, "Root Cosine", plib_alpha_kind_t::ROLL_OFF, 0.01, 1.0, false, 3},
        {PLIB_FILTER_GAUSSIAN, "Gaussian", plib_alpha_kind_t::BT, 0.1, 5.0, false, 1},
        {PLIB_FILTER_HALF_SINE, "Half Sine", plib_alpha_kind_t::UNUSED, 0.0, 0.0, true, 4},
    };
    return rows;
}

const std::vector<plib_data_source_row_t>& plib_type_table_t::data_sources()
{
    // USER and CUSTOM both become the bit-array code, so a library code cannot be turned back into
    // one user source. The numbers differ as well: PRBS31 is 4 on the user side and 9 in the
    // library, where 4 is PRBS7.
    static const std::vector<plib_data_source_row_t> rows = {
        {PLIB_DATA_SOURCE_PN7, "PN7", "PN7", LIB_DATA_SOURCE_PN7},
        {PLIB_DATA_SOURCE_PN9, "PN9", "PN9", LIB_DATA_SOURCE_PN9},
        {PLIB_DATA_SOURCE_PN15, "PN15", "PN15", LIB_DATA_SOURCE_PN15},
        {PLIB_DATA_SOURCE_PN23, "PN23", "PN23", LIB_DATA_SOURCE_PN23},
        {PLIB_DATA_SOURCE_PRBS31, "PRBS31", "PRBS31", LIB_DATA_SOURCE_PRBS31},
        {PLIB_DATA_SOURCE_USER, "USER", "User File", LIB_DATA_SOURCE_BIT_ARRAY},
        {PLIB_DATA_SOURCE_CUSTOM, "CUSTOM", "Custom Bit Pattern", LIB_DATA_SOURCE_BIT_ARRAY},
    };
    return rows;
}

const std::vector<plib_library_source_row_t>& plib_type_table_t::library_sources()
{
    using G = plib_bit_generator_t;
    // The order alone does not identify a source: PN7 and PRBS7 both have 7 and differ in
    // generator.
    static const std::vector<plib_library_source_row_t> rows = {
        {LIB_DATA_SOURCE_PN7, G::PN, 7},        {LIB_DATA_SOURCE_PN9, G::PN, 9},
        {LIB_DATA_SOURCE_PN15, G::PN, 15},      {LIB_DATA_SOURCE_PN23, G::PN, 23},
        {LIB_DATA_SOURCE_PRBS7, G::PRBS, 7},    {LIB_DATA_SOURCE_PRBS9, G::PRBS, 9},
        {LIB_DATA_SOURCE_PRBS11, G::PRBS, 11},  {LIB_DATA_SOURCE_PRBS15, G::PRBS, 15},
        {LIB_DATA_SOURCE_PRBS23, G::PRBS, 23},  {LIB_DATA_SOURCE_PRBS31, G::PRBS, 31},
        {LIB_DATA_SOURCE_BIT_ARRAY, G::BIT_ARRAY, 0},
    };
    return rows;
}

const std::vector<plib_modulator_row_t>& plib_type_table_t::modulators()
{
    // Family numbers are not library numbers: Custom is 3 here and 2 in the library. In Qt button
    // text a doubled ampersand shows as a single one.
    static const std::vector<plib_modulator_row_t> rows = {
        {PLIB_MODULATOR_APSK_QAM, "APSK && QAM", LIB_MODULATOR_APSK_QAM},
        {PLIB_MODULATOR_MFSK, "MFSK", LIB_MODULATOR_FSK},
        {PLIB_MODULATOR_MULTITONE, "Multitone", -1},
        {PLIB_MODULATOR_CUSTOM, "Custom", LIB_MODULATOR_CUSTOM},
    };
    return rows;
}

const plib_constellation_row_t* plib_type_table_t::constellation(int32_t code)
{
    return find_row(constellations(), code);
}

const plib_constellation_row_t* plib_type_table_t::library_constellation(int32_t library_type)
{
    // Multitone's row stores -1 as its library type, so without this test a search for -1 would
    // return Multitone instead of nothing.
    if (library_type < 0)
        return nullptr;
    for (const auto& r : constellations())
        if (r.library_type == library_type)
            return &r;
    return nullptr;
}

const plib_filter_row_t* plib_type_table_t::filter(int32_t code) { return find_row(filters(), code); }
const plib_data_source_row_t* plib_type_table_t::data_source(int32_t code) { return find_row(data_sources(), code); }
const plib_library_source_row_t* plib_type_table_t::library_source(int32_t code)
{
    return find_row(library_sources(), code);
}
const plib_modulator_row_t* plib_type_table_t::modulator(int32_t code) { return find_row(modulators(), code); }

// Keeps table order without sorting, so a new row must be placed by its library type for the
// result to stay ascending. DPSK gives 7, 8, 10, 12.
std::vector<uint32_t> plib_type_table_t::library_types(plib_layout_t layout)
{
    std::vector<uint32_t> types;
    // The sign test comes before the cast, which would turn -1 into 4294967295.
    for (const auto& r : constellations())
        if (r.layout == layout && r.library_type >= 0)
            types.push_back(static_cast<uint32_t>(r.library_type));
    return types;
}

std::vector<const plib_constellation_row_t*> plib_type_table_t::selector(int32_t family)
{
    std::vector<const plib_constellation_row_t*> items;
    for (const auto& r : constellations())
        if (r.family == family && r.selector_order >= 0)
            items.push_back(&r);
    // std::sort is not stable, so two rows of one family with the same position would have no
    // defined order. For MFSK the result is 2FSK, 4FSK, 8FSK, 16FSK, MSK, although MSK is second
    // in the table.
    std::sort(items.begin(), items.end(),
              [](const auto* a, const auto* b) { return a->selector_order < b->selector_order; });
    return items;
}

std::vector<const plib_filter_row_t*> plib_type_table_t::filter_selector()
{
    std::vector<const plib_filter_row_t*> items;
    for (const auto& r : filters())
        items.push_back(&r);
    // No filter is left out, not even the OQPSK-only one. The order becomes None, Gaussian, Raised
    // Cosine, Root Cosine, Half Sine.
    std::sort(items.begin(), items.end(),
              [](const auto* a, const auto* b) { return a->selector_order < b->selector_order; });
    return items;
}

bool plib_type_table_t::is_family_type(int32_t family, int32_t code)
{
    // An unknown code belongs to no family. Types missing from the selector still count: 16PSK has
    // position -1 but is a valid APSK type.
    const plib_constellation_row_t* row = constellation(code);
    return row != nullptr && row->family == family;
}
