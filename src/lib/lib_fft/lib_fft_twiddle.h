#pragma once
// Twiddle factors of the radix-2 FFT, shared by every transform of the process.
//
// A stage with half-length h uses w_h[k] = cos(k*s_h) + i sin(k*s_h), s_h = -pi/h. Because
// s_h = 2^j * s_n for the largest stage (h = n/2) and scaling by a power of two is exact,
// k*s_h equals (k*2^j)*s_n bit for bit: every stage's values are entries of the largest
// table. The table of the largest length seen so far is kept, so that the n/2 sin/cos pairs
// are paid once per process instead of once per transform.
//
// Size: n/2 complex values, so after one 4 194 304-point transform (the largest spectrum)
// the table holds 2 097 152 entries, 32 MiB, for the rest of the process; the compact
// copies add 1 MiB (512 KiB per direction). The mutex guards only the swap of the shared pointers: the
// worker thread and any other caller (the command line, tests) may ask at once. A caller
// gets shared_ptr handles, so a table replaced by a larger one stays alive until every
// transform still reading it has finished; the tables themselves are never written after
// they are built.

#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "lib_types.h"

class lib_fft_twiddle_t {
public:
    // Stages with half-length below this also get a contiguous copy of their twiddles: all
    // stages that run inside cache blocks, which would otherwise read the large table at a
    // stride of many cache lines once per block.
    static constexpr size_t COMPACT_LIMIT = 32768;
    // Tables for transforms of at least this many points are filled by two threads.
    static constexpr size_t PARALLEL_BUILD = 262144;

    // Table of forward twiddles of some length m >= n (m/2 entries); stride() maps indices.
    std::shared_ptr<const lib_cplx_t> table;
    size_t length = 0;  // the m the table was built for
    // Stage h (h = 1, 2, 4 .. < COMPACT_LIMIT, and h < length) at offset h - 1, forward and
    // conjugated for the inverse.
    std::shared_ptr<const lib_iq_data_arr_t> compact_forward;
    std::shared_ptr<const lib_iq_data_arr_t> compact_inverse;

    // Index of w_h[k] in the table: k * (length / (2h)).
    size_t stride(size_t half) const { return length / (2 * half); }

    static lib_fft_twiddle_t get(size_t n);
    // Starts building the table for a large n (at least PARALLEL_BUILD) on another thread
    // when the kept one is too short, so that the caller can prepare its data meanwhile;
    // get() then waits for it. Otherwise (or when no thread can be had) an empty future.
    static std::future<void> build_ahead(size_t n);

private:
    static std::mutex s_mutex;
    // Whether the kept table serves transforms of n points (s_mutex held).
    static bool _holds(size_t n);
    static void _build(size_t n);

    // m/2 values written straight into fresh memory by the threads that compute them: no
    // clearing pass first, and the pages are first touched on both cores.
    static std::shared_ptr<const lib_cplx_t> _filled(size_t count, double step);

    static std::shared_ptr<const lib_cplx_t> s_table;
    static std::shared_ptr<const lib_iq_data_arr_t> s_compactForward;
    static std::shared_ptr<const lib_iq_data_arr_t> s_compactInverse;
    static size_t s_length;
};
