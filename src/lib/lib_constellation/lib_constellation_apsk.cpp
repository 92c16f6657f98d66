/*
 * Builds the default ring constellations of 16 or 32 points. A fixed table gives each ring its
 * radius, start angle and key order; the generator turns positions on the rings into points and
 * then normalises the whole map at once. The constructor derives the point count but leaves the
 * map empty until a default is generated or a map is set.
 */
#include "lib_constellation_apsk.h"

#include <cmath>

#include "lib_report.h"
#include "plib_type_table.h"

namespace {

struct ring_t {
    double radius;
    double start;                   // radians
    std::vector<uint32_t> natural;  // keys without Gray, point j = 0 .. N-1
    std::vector<uint32_t> gray;
};

// Any m other than 16 gets the 32-point table, so the caller must refuse other counts first. The
// keys of all rings together cover 0 to m-1 once.
std::vector<ring_t> rings_of(uint32_t m)
{
    auto range = [](uint32_t from, uint32_t count) {
        std::vector<uint32_t> keys(count);
        for (uint32_t i = 0; i < count; ++i)
            keys[i] = from + i;
        return keys;
    };
    // In the 16-point Gray lists ring neighbours differ in one bit, also from last to first: 12
    // (1100), 14 (1110), 15 (1111), 13 (1101).
    if (m == 16)
        return {
            {1.0, M_PI / 4, range(12, 4), {12, 14, 15, 13}},
            {2.84, M_PI / 4, range(0, 12), {0, 8, 10, 2, 6, 7, 3, 11, 9, 1, 5, 4}},
        };
    return {
        {1.0, M_PI / 4, range(28, 4), {17, 21, 23, 19}},
        {2.84, M_PI / 4, range(16, 12), {0, 1, 5, 4, 20, 22, 6, 7, 3, 2, 18, 16}},
        {5.27, M_PI / 8, range(0, 16), {8, 25, 9, 13, 29, 12, 28, 30, 14, 31, 15, 11, 27, 10, 26, 24}},
    };
}

}  // namespace

lib_constellation_apsk_t::lib_constellation_apsk_t(uint32_t constellation_type)
    : lib_constellation_base_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::APSK);
    _update_symbol_number_by_type();
}

bool lib_constellation_apsk_t::generate_default_constellation()
{
    m_map.clear();
    return generate_default_apsk_constellation(m_symbolNumber, m_map, m_grayEnable);
}

bool lib_constellation_apsk_t::generate_default_apsk_constellation(uint32_t m, lib_constellation_map_t& map,
                                                                   bool use_gray)
{
    map.clear();
    if (m != 16 && m != 32) {
        lib_report_t::line("lib_constellation_apsk_t::generate_default_apsk_constellation",
                           "Illegal Constellation Point!");
        return false;
    }
    for (const ring_t& ring : rings_of(m)) {
        const auto& keys = use_gray ? ring.gray : ring.natural;
        const double n = static_cast<double>(keys.size());
        for (size_t j = 0; j < keys.size(); ++j) {
            // Twelve points are 30 degrees apart, so with a start of 45 degrees j = 1 lies at 75.
            const double a = ring.start + 2.0 * M_PI * static_cast<double>(j) / n;
            map.emplace(keys[j], lib_cplx_t(ring.radius * std::cos(a), ring.radius * std::sin(a)));
        }
    }
    normalize(map);
    return true;
}
