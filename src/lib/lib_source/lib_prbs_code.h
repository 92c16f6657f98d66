#pragma once
// Fibonacci PRBS registers. Register r holds n bits: r[0] is the newest feedback bit,
// r[n-1] the oldest, which is the next output bit. Every supported length is
// maximal-length; the start state is a random rotation drawn from the wall clock, or from
// the design's seed when one is set.

#include "lib_types.h"

class lib_prbs_code_t {
public:
    static constexpr size_t MAX_BITS = 16384;

    // Codes 4..9 append the bits of register length 7, 9, 11, 15, 23, 31.
    // seed 0: the start state from the wall clock; otherwise from the seed (reproducible).
    static void generate_prbs_data(lib_bit_arr_t& bits, int32_t code, uint64_t seed = 0);

private:
    friend struct lib_test_access_t;  // the tests' window on these steps
    static void _generate_prbs_sequence(lib_bit_arr_t& bits, unsigned length, uint64_t seed = 0);
    // Feedback bit of the register (taps read before the shift).
    static uint8_t _calc_next_bit_by_prbs(const lib_bit_arr_t& reg);
};
