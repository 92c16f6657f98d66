#include "lib_constellation_qam.h"

#include <cmath>

#include "lib_common.h"
#include "lib_report.h"
#include "plib_type_table.h"

namespace {

uint32_t log2_exact(uint32_t n)
{
    uint32_t b = 0;
    while ((1u << b) < n)
        ++b;
    return b;
}

}  // namespace

lib_constellation_qam_t::lib_constellation_qam_t(uint32_t constellation_type)
    : lib_constellation_base_t(constellation_type)
{
    m_supportedTypes = plib_type_table_t::library_types(plib_layout_t::QAM);
    _update_symbol_number_by_type();
}

bool lib_constellation_qam_t::generate_default_constellation()
{
    m_map.clear();
    return generate_default_qam_constellation(m_symbolNumber, m_map, m_grayEnable);
}

bool lib_constellation_qam_t::generate_default_qam_constellation(uint32_t m, lib_constellation_map_t& map,
                                                                 bool use_gray)
{
    map.clear();
    // 2 and 3 points have no QAM layout (the cross would divide by zero).
    if (!lib_common_t::is_power_of_two(m) || m == 2 || m == 3) {
        lib_report_t::line("lib_constellation_qam_t::generate_default_qam_constellation",
                           "Illegal Constellation Point!");
        return false;
    }
    if (m == 8)
        _generate_rectangle_8(map, use_gray);
    else if (lib_common_t::is_square_number(m))
        _generate_square(m, map, use_gray);
    else if (use_gray)
        _generate_cross_gray(m, map);
    else
        _generate_cross(m, map);
    normalize(map);
    return true;
}

void lib_constellation_qam_t::_generate_rectangle_8(lib_constellation_map_t& map, bool use_gray)
{
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t c = i % 4, r = i / 4;
        map[use_gray ? gray(c) + 4 * gray(r) : i] = lib_cplx_t(c - 1.5, 0.5 - r);
    }
}

// Row by row from the top left; with Gray, row and column codes make neighbours differ in one bit.
void lib_constellation_qam_t::_generate_square(uint32_t m, lib_constellation_map_t& map, bool use_gray)
{
    const auto n = static_cast<uint32_t>(std::lround(std::sqrt(double(m))));
    const double d = (n - 1) / 2.0;
    for (uint32_t i = 0; i < m; ++i) {
        const uint32_t row = i / n, col = i % n;
        map[use_gray ? gray(row) * n + gray(col) : i] = lib_cplx_t(col - d, d - row);
    }
}

// A square of side n + 2w without its w x w corners; columns bottom-up, left to right.
void lib_constellation_qam_t::_generate_cross(uint32_t m, lib_constellation_map_t& map)
{
    const auto n = static_cast<uint32_t>(std::lround(std::sqrt(m / 2.0)));
    const uint32_t e = m / 8, w = e / n;
    const double d = (n - 1) / 2.0;
    for (uint32_t s = 0; s < e; ++s)
        map[s] = lib_cplx_t(double(s / n) - (w + d), double(s % n) - d);
    for (uint32_t s = e; s < m - e; ++s) {
        const uint32_t j = s - e, h = n + 2 * w;
        map[s] = lib_cplx_t(double(j / h) - d, double(j % h) - (w + d));
    }
    for (uint32_t s = m - e; s < m; ++s) {
        const uint32_t j = s - (m - e);
        map[s] = lib_cplx_t(double(j / n) + d + 1, double(j % n) - d);
    }
}

// Left half carries the symbols below M/2; each key + M/2 is its mirror image in I.
void lib_constellation_qam_t::_generate_cross_gray(uint32_t m, lib_constellation_map_t& map)
{
    const auto n = static_cast<uint32_t>(std::lround(std::sqrt(m / 2.0)));
    const uint32_t e = m / 8, w = e / n, bw = log2_exact(w), bn = log2_exact(n);
    const double d = (n - 1) / 2.0;
    lib_constellation_map_t left;
    for (uint32_t k = 0; k < m / 32; ++k) {  // rows above and below the centre square
        const uint32_t q = k / w, r = k % w;
        const uint32_t base = gray(k >> bw) * (1u << (bw + 2)) + gray(k % w);
        const double x1 = q - d, x2 = -0.5 - q, y1 = d + 1 + r, y2 = -(d + 1 + r);
        left[base] = {x1, y1};
        left[base + w] = {x2, y1};
        left[base + 2 * w] = {x1, y2};
        left[base + 3 * w] = {x2, y2};
    }
    for (uint32_t j = 0; j < e; ++j)  // outer columns, top to bottom
        left[e + gray(j >> bn) * n + gray(j % n)] = {-d - 1 - double(j / n), d - double(j % n)};
    for (uint32_t j = 0; j < m / 4; ++j)  // inner columns, from the centre outwards
        left[2 * e + gray(j >> bn) * n + gray(j % n)] = {-0.5 - double(j / n), d - double(j % n)};
    for (const auto& [key, point] : left) {
        map[key] = point;
        map[key + m / 2] = lib_cplx_t(-point.real(), point.imag());
    }
}
