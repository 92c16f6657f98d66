#include <gtest/gtest.h>

#include "lib_memory.h"

// Free 2 MiB pages counted from the kernel's free lists: orders 9 and up only, an order-10
// block as two pages, every zone; lines of other shapes and short lines add nothing.
TEST(lib_memory, free_huge_pages_from_buddyinfo)
{
    struct case_t {
        const char* text;
        size_t pages;
    } cases[] = {
        {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3\n"
         "Node 0, zone    DMA32      3      3      3      2      3      3      2      3      2      1    753\n"
         "Node 0, zone   Normal  16329  11220   5375   3581   1741    697    290     76    266    248   1418\n",
         (1 + 2 * 3) + (1 + 2 * 753) + (248 + 2 * 1418)},
        {"Node 0, zone   Normal  100 200 300 400 500 600 700 800 900\n", 0},  // nothing past order 8
        {"Node 1, zone   Normal  0 0 0 0 0 0 0 0 0 5\n", 5},
        {"", 0},
        {"garbage line\nNode 0, zone Normal x 1 2\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lib_memory_t::free_huge_pages(c.text), c.pages) << c.text;
}

// The advice never touches or moves the data, whatever the mode decides.
TEST(lib_memory, reserve_keeps_room_and_contents_alone)
{
    lib_iq_data_arr_t a;
    lib_memory_t::reserve(a, 1u << 20);  // 16 MiB: large enough to be advised
    EXPECT_GE(a.capacity(), 1u << 20);
    a.assign(1u << 20, lib_cplx_t(1.5, -2.5));
    const lib_cplx_t* data = a.data();
    lib_memory_t::reserve(a, 1000);  // room already there: nothing changes
    EXPECT_EQ(a.data(), data);
    EXPECT_EQ(a.back(), lib_cplx_t(1.5, -2.5));
}
