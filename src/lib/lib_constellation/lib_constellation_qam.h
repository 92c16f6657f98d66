/*
 * Builds a symbol-to-point map by choosing one of four private layouts from the point count and
 * the Gray flag, then normalizing it.
 */
#pragma once
// Quadrature amplitude modulation, 4QAM to 1024QAM.

#include "lib_constellation_base.h"

class lib_constellation_qam_t : public lib_constellation_base_t {
public:
    explicit lib_constellation_qam_t(uint32_t constellation_type = 16);

    bool generate_default_constellation() override;
    // 8-point rectangle, Gray-coded squares, and the 32/128/512 crosses.
    static bool generate_default_qam_constellation(uint32_t m, lib_constellation_map_t& map, bool gray);

private:
    static void _generate_rectangle_8(lib_constellation_map_t& map, bool gray);
    static void _generate_square(uint32_t m, lib_constellation_map_t& map, bool gray);
    // With m = 32 the inner side is 4 and w is 1: 36 grid places less 4 corners.
    static void _generate_cross(uint32_t m, lib_constellation_map_t& map);
    static void _generate_cross_gray(uint32_t m, lib_constellation_map_t& map);
};
