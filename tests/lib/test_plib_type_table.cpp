/*
 * Holds the type table to the library it describes. Rows are checked for unique codes, for point
 * and bit counts, and for default maps of matching size; the mapper classes are then asked which
 * library types they serve. The last tests fix the names and order the selectors give and the
 * places where user-side and library codes must be equal. A new constellation type therefore
 * usually needs changes in several of these tests together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "lib_common.h"
#include "lib_constellation_apsk.h"
#include "lib_constellation_ask.h"
#include "lib_constellation_custom.h"
#include "lib_constellation_dpsk.h"
#include "lib_constellation_fsk.h"
#include "lib_constellation_hdpsk.h"
#include "lib_constellation_msk.h"
#include "lib_constellation_oqpsk.h"
#include "lib_constellation_pr_ask.h"
#include "lib_constellation_psk.h"
#include "lib_constellation_qam.h"
#include "lib_modulation_apsk_qam.h"
#include "plib_type_table.h"

TEST(plib_type_table, constellation_rows_agree_with_themselves_and_the_maps)
{
    // insert() returns false in its second member for a value already present, which is how a
    // duplicate code or library type is caught on the row that repeats it.
    std::set<int32_t> codes, library_types;
    for (const auto& r : plib_type_table_t::constellations()) {
        SCOPED_TRACE(r.code);
        EXPECT_TRUE(codes.insert(r.code).second);
        // A negative library type marks a row without a library counterpart. With 31 codes and 30
        // library types, exactly one row is of that kind.
        if (r.library_type >= 0) {
            EXPECT_TRUE(library_types.insert(r.library_type).second);
        }
        // Rows without a fixed number of points are left out, since the logarithm of zero has no
        // integer value. For the others, 16 points must give 4 bits.
        if (r.points > 0) {
            EXPECT_EQ(r.bits, static_cast<int>(std::log2(r.points)));
            EXPECT_EQ(lib_common_t::get_constellation_point(r.library_type), r.points);
        }
        if (r.family == PLIB_MODULATOR_APSK_QAM) {
            // The default map has the row's points (the half-step types draw twice as many phases).
            const size_t factor = r.layout == plib_layout_t::HALF_DPSK ? 2 : 1;
            // The map is asked for by library type, not by the row's own code. A half-step row
            // with 4 points must yield 8 entries.
            EXPECT_EQ(lib_modulation_apsk_qam_t::generate_default_constellation_map(r.library_type, false).size(),
                      factor * static_cast<size_t>(r.points));
        }
    }
    EXPECT_EQ(codes.size(), 31u);  // user types 0 to 30
    EXPECT_EQ(library_types.size(), 30u);  // library types 0 to 29
    // Thirty distinct values, none negative and the largest 29, leave no gap in the range.
    EXPECT_EQ(*library_types.rbegin(), 29);
}

// Every mapper class serves exactly the library types of its layout, and each library type
// has one mapper.
TEST(plib_type_table, each_library_type_has_one_mapper)
{
    // A new mapper class has to be added to this list, or the types it serves are counted as
    // having no mapper.
    std::vector<std::unique_ptr<lib_constellation_base_t>> mappers;
    mappers.emplace_back(new lib_constellation_ask_t);
    mappers.emplace_back(new lib_constellation_pr_ask_t);
    mappers.emplace_back(new lib_constellation_psk_t);
    mappers.emplace_back(new lib_constellation_oqpsk_t);
    mappers.emplace_back(new lib_constellation_dpsk_t);
    mappers.emplace_back(new lib_constellation_hdpsk_t);
    mappers.emplace_back(new lib_constellation_apsk_t);
    mappers.emplace_back(new lib_constellation_qam_t);
    mappers.emplace_back(new lib_constellation_fsk_t);
    mappers.emplace_back(new lib_constellation_msk_t);
    mappers.emplace_back(new lib_constellation_custom_t);
    // The bound is the number of library types pinned in the test above, and must grow with it.
    for (uint32_t type = 0; type < 30; ++type) {
        // Each mapper that accepts the type adds one: 0 means nobody serves it, 2 or more means
        // that layouts overlap.
        int serving = 0;
        for (const auto& m : mappers)
            serving += m->is_constellation_type_supported(type);
        EXPECT_EQ(serving, 1) << type;
    }
}

TEST(plib_type_table, selectors_list_what_the_panels_offer_in_order)
{
    // Collects the names in the order the selector returns its rows, so comparing whole vectors
    // catches a missing, extra or moved entry alike.
    auto names = [](int32_t family) {
        std::vector<std::string> out;
        for (const auto* r : plib_type_table_t::selector(family))
            out.push_back(r->name);
        return out;
    };
    EXPECT_EQ(names(PLIB_MODULATOR_APSK_QAM),
              (std::vector<std::string>{"2ASK",  "PR-ASK",     "BPSK",  "OQPSK",      "QPSK",   "8PSK",   "DBPSK",
                                        "DQPSK", "PI/4-DQPSK", "D8PSK", "PI/8-D8PSK", "16APSK", "32APSK", "8QAM",
                                        "16QAM", "32QAM",      "64QAM", "128QAM",     "256QAM", "512QAM", "1024QAM"}));
    EXPECT_EQ(names(PLIB_MODULATOR_MFSK), (std::vector<std::string>{"2FSK", "4FSK", "8FSK", "16FSK", "MSK"}));
    std::vector<std::string> filters;
    for (const auto* r : plib_type_table_t::filter_selector())
        filters.push_back(r->name);
    EXPECT_EQ(filters, (std::vector<std::string>{"None", "Gaussian", "Raised Cosine", "Root Cosine", "Half Sine"}));
    // Three cases: a type in its own family, a type asked for under another family, and a code
    // past the end of the table, which must be refused rather than looked up.
    EXPECT_TRUE(plib_type_table_t::is_family_type(PLIB_MODULATOR_MFSK, PLIB_CONST_MSK));
    EXPECT_FALSE(plib_type_table_t::is_family_type(PLIB_MODULATOR_APSK_QAM, PLIB_CONST_2FSK));
    EXPECT_FALSE(plib_type_table_t::is_family_type(PLIB_MODULATOR_APSK_QAM, 31));
}

// The library compares its own constants only; where a user-side type and a library type
// name the same constellation, the type table must send the one as the other.
TEST(plib_type_table, library_codes_coincide_where_the_table_says)
{
    // Both codes become int32_t before they are compared, so constants of different types are
    // matched by value. Being constexpr lets the lambda serve in the static_asserts, where a
    // mismatch stops the build.
    constexpr auto same = [](int32_t library, int32_t user) { return library == user; };
    static_assert(same(LIB_CONST_OQPSK, PLIB_CONST_OQPSK) && same(LIB_CONST_PR_ASK, PLIB_CONST_PR_ASK) &&
                      same(LIB_CONST_MSK, PLIB_CONST_MSK) && same(LIB_CONST_2FSK, PLIB_CONST_2FSK) &&
                      same(LIB_CONST_16FSK, PLIB_CONST_16FSK) && same(LIB_CONST_DBPSK, PLIB_CONST_DBPSK) &&
                      same(LIB_CONST_D16PSK, PLIB_CONST_D16PSK),
                  "the user-side and library codes of these types are sent unchanged");
    static_assert(same(LIB_MODULATOR_APSK_QAM, PLIB_MODULATOR_APSK_QAM) && same(LIB_MODULATOR_FSK, PLIB_MODULATOR_MFSK),
                  "the two families whose codes coincide");
    for (const plib_constellation_row_t& row : plib_type_table_t::constellations()) {
        if (row.library_type < 0)
            continue;
        // The custom type is the one exception: its user code is 30 but its library type is 29.
        // Every other row with a library type must carry the same number on both sides.
        const int32_t expected = row.code == PLIB_CONST_CUSTOM ? int32_t(LIB_CONST_CUSTOM) : row.code;
        EXPECT_EQ(row.library_type, expected) << row.code;
    }
    // The custom family is the library's third modulator, not the user side's fourth.
    EXPECT_NE(int(LIB_MODULATOR_CUSTOM), int(PLIB_MODULATOR_CUSTOM));
}
