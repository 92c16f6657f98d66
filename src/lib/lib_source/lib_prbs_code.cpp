/*
 * Turns a library source code into pseudo-random bits by stepping a linear feedback shift
 * register. The type table gives the register length, the seed or the clock fills the start state,
 * and each step outputs the oldest cell, computes the feedback and shifts. New bits go after
 * whatever the caller's array already holds.
 */
#include "lib_prbs_code.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <initializer_list>

#include "lib_random.h"
#include "lib_report.h"
#include "plib_type_table.h"

namespace {

// A result of 0 means the code has no PRBS row; the caller reports that and leaves the bits
// untouched.
unsigned register_length_of_code(int32_t code)
{
    const plib_library_source_row_t* row = plib_type_table_t::library_source(code);
    return row != nullptr && row->generator == plib_bit_generator_t::PRBS ? row->order : 0;
}

// Parity of the tapped cells, which equals their XOR: two ones sum to 2 and give 0.
uint8_t tap_sum(const lib_bit_arr_t& reg, std::initializer_list<size_t> taps)
{
    unsigned sum = 0;
    for (size_t t : taps)
        sum += reg[t];
    return static_cast<uint8_t>(sum & 1u);
}

}  // namespace

void lib_prbs_code_t::generate_prbs_data(lib_bit_arr_t& bits, int32_t code, uint64_t seed)
{
    const unsigned length = register_length_of_code(code);
    if (length == 0) {
        lib_report_t::line("lib_prbs_code_t::generate_prbs_data", "Error PRBS Type!");
        return;
    }
    _generate_prbs_sequence(bits, length, seed);
}

void lib_prbs_code_t::_generate_prbs_sequence(lib_bit_arr_t& bits, unsigned length, uint64_t seed)
{
    if (length == 0)
        return;
    const auto period = static_cast<int64_t>(std::pow(2.0, static_cast<double>(length)) - 1.0);
    const uint32_t low = static_cast<uint32_t>(period);
    // One period is 2^length - 1 bits: length 7 yields all 127, while length 15 would need 32767
    // and stops at 16384.
    const size_t count = low < MAX_BITS ? low : MAX_BITS;

    // One forced 1 at a random place keeps the register from starting all zero.
    lib_bit_arr_t reg(length, 0);
    lib_random_t seeded(seed);
    std::function<uint64_t()> draw = [&seeded] { return seeded.next(); };
    if (seed == 0) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        draw = [] { return static_cast<uint64_t>(std::rand()); };
    }
    // The position is drawn first, then one bit for each other cell in ascending order; changing
    // this order changes the sequence a given seed produces.
    const size_t forced = static_cast<size_t>(draw() % length);
    reg[forced] = 1;
    for (size_t i = 0; i < length; ++i)
        if (i != forced)
            reg[i] = static_cast<uint8_t>(draw() % 2);

    bits.reserve(bits.size() + count);
    for (size_t i = 0; i < count; ++i) {
        bits.push_back(reg[length - 1]);
        const uint8_t feedback = _calc_next_bit_by_prbs(reg);
        // Runs from the oldest cell down so that each value is copied before it is overwritten.
        for (size_t k = length - 1; k > 0; --k)
            reg[k] = reg[k - 1];
        reg[0] = feedback;
    }
}

uint8_t lib_prbs_code_t::_calc_next_bit_by_prbs(const lib_bit_arr_t& reg)
{
    switch (reg.size()) {
    case 3: return tap_sum(reg, {0, 2});
    case 5: return tap_sum(reg, {1, 4});
    case 7: return tap_sum(reg, {2, 6});
    case 9: return tap_sum(reg, {4, 8});
    case 11: return tap_sum(reg, {1, 10});
    case 13: return tap_sum(reg, {0, 2, 3, 12});
    case 15: return tap_sum(reg, {0, 14});
    case 20: return tap_sum(reg, {2, 19});
    case 23: return tap_sum(reg, {17, 22});
    case 31: return tap_sum(reg, {27, 30});
    default:
        lib_report_t::line("lib_prbs_code_t::_calc_next_bit_by_prbs",
                           "Register length = " + std::to_string(reg.size()) + " is NOT supported!");
        return 0;
    }
}
