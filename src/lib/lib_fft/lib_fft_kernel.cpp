#include "lib_fft_kernel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "lib_fft_twiddle.h"
#include "lib_parallel.h"
#include "lib_stream_store.h"
#include "lib_vector_state.h"

namespace {

// Points of a block that runs all its small stages in the first-level cache.
constexpr size_t L1_BLOCK = 2048;
// Points of a block whose larger stages still run in the second-level cache (with the
// contiguous twiddles of every stage inside it).
constexpr size_t L2_BLOCK = lib_fft_twiddle_t::COMPACT_LIMIT;

// Twiddles gathered at a time where a stage's table entries lie a stride apart.
constexpr size_t CHUNK = 256;

using isa_t = lib_simd_t::isa_t;

// Transforms of at least this many points share their independent work between two threads.
constexpr size_t PARALLEL_SIZE = size_t(1) << 18;

// Columns taken together by the whole-array stages: 32 points, 512 bytes of each row.
constexpr size_t COLUMN_WIDTH = 32;

// Gathers of at least this many points (16 MiB) write around the caches: the transform
// reads the array back block by block long after the gather, from memory either way.
constexpr size_t STREAM_SIZE = size_t(1) << 20;

struct twiddles_t {
    const lib_cplx_t* full;
    size_t length;
    bool inverse;
    const lib_cplx_t* compact;  // stage h at compact + h - 1 for h < COMPACT_LIMIT

    // w_half[0 ..) contiguous where a compact copy exists, else null.
    const lib_cplx_t* contiguous(size_t half) const
    {
        return half < lib_fft_twiddle_t::COMPACT_LIMIT ? compact + (half - 1) : nullptr;
    }

    // w_half[k0 .. k0 + count) into out.
    void gather(size_t half, size_t k0, size_t count, lib_cplx_t* out) const
    {
        const size_t stride = length / (2 * half);
        const lib_cplx_t* from = full + k0 * stride;
        for (size_t k = 0; k < count; ++k, from += stride)
            out[k] = inverse ? lib_cplx_t(from->real(), -from->imag()) : *from;
    }
};

// Stages h = 1 .. len/2 of one cache block, two at a time, each stage's twiddles contiguous
// (compact holds the stage of half h at offset h - 1).
void small_stages(isa_t isa, lib_cplx_t* a, size_t len, const lib_iq_data_arr_t& compact)
{
    size_t half = 1;
    while (half < len) {
        const lib_cplx_t* w1 = compact.data() + (half - 1);
        if (4 * half > len) {
            lib_fft_butterflies_t::radix2_block(isa, a, len, half, w1);
            half *= 2;
            continue;
        }
        lib_fft_butterflies_t::radix4_block(isa, a, len, half, w1, compact.data() + (2 * half - 1));
        half *= 4;
    }
}

// Stages from half = first while half < len over one second-level block, two at a time;
// all of them have contiguous twiddles (len <= COMPACT_LIMIT).
void block_stages(isa_t isa, lib_cplx_t* a, size_t len, size_t first, const twiddles_t& tw)
{
    size_t half = first;
    while (half < len) {
        if (4 * half <= len) {
            lib_fft_butterflies_t::radix4_block(isa, a, len, half, tw.contiguous(half), tw.contiguous(2 * half));
            half *= 4;
        } else {
            lib_fft_butterflies_t::radix2_block(isa, a, len, half, tw.contiguous(half));
            half *= 2;
        }
    }
}

// Stages from half = first up over the whole array a[0, n), a column at a time. The points
// whose indices agree below `first` (one column: a[k], a[k + first], a[k + 2 first] ...)
// meet only each other in these stages, so COLUMN_WIDTH neighbouring columns are copied
// into a local block, take every remaining stage there, and are copied back: one pass over
// memory instead of one per two stages (the large transforms are bound by memory traffic).
void column_stages(isa_t isa, lib_cplx_t* a, size_t n, size_t first, const twiddles_t& tw, bool parallel)
{
    const size_t rows = n / first, width = std::min(COLUMN_WIDTH, first);
    lib_parallel_t::in_two(first / width, parallel, [&](size_t c0, size_t c1) {
        std::vector<lib_cplx_t> block(rows * width), w1(width), w2a(width), w2b(width);
        for (size_t k0 = c0 * width; k0 < c1 * width; k0 += width) {
            for (size_t r = 0; r < rows; ++r)
                std::copy_n(a + r * first + k0, width, block.data() + r * width);
            // Row r of the block holds a[r * first + k0 + j]: within a group of stage h =
            // rh * first, row offset r < rh stands at k = r * first + k0 + j.
            size_t rh = 1;
            while (rh < rows) {
                const size_t h = rh * first;
                const bool pair = 4 * rh <= rows;
                const size_t group_rows = (pair ? 4 : 2) * rh;
                for (size_t r = 0; r < rh; ++r) {
                    const size_t k = r * first + k0;
                    tw.gather(h, k, width, w1.data());
                    if (pair) {
                        tw.gather(2 * h, k, width, w2a.data());
                        tw.gather(2 * h, h + k, width, w2b.data());
                    }
                    for (size_t g = 0; g < rows; g += group_rows) {
                        lib_cplx_t* p = block.data() + (g + r) * width;
                        if (pair)
                            lib_fft_butterflies_t::radix4(isa, p, rh * width, w1.data(), w2a.data(), w2b.data(), width);
                        else
                            lib_fft_butterflies_t::radix2(isa, p, p + rh * width, w1.data(), width);
                    }
                }
                rh *= pair ? 4 : 2;
            }
            for (size_t r = 0; r < rows; ++r)
                std::copy_n(block.data() + r * width, width, a + r * first + k0);
        }
    });
}

// True when every value of a[0, count) is +0 in both parts (all bits clear).
bool all_plus_zero(const lib_cplx_t* a, size_t count)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(a);
    uint64_t any = 0;
    for (size_t i = 0; i < 2 * count; ++i) {
        uint64_t word;
        std::memcpy(&word, bytes + 8 * i, 8);
        any |= word;
    }
    return any == 0;
}

// Tables of reversed indices exist up to 2^TABLE_BITS points (reverse_bits reads 16 bits at
// a time from the largest).
constexpr size_t TABLE_BITS = 16;
// Transforms up to 2^GATHER_TABLE_BITS points gather through such a table: the sources then
// sit in the first caches, and one load per point beats the tiles' index arithmetic (a
// 4 096-point gather, the filter's block, took 5.4 us by tiles and 2 by the table). Beyond,
// the table's scattered reads miss: the tiles took 65 536 points 12 % faster.
constexpr size_t GATHER_TABLE_BITS = 12;

// i reversed in `bits` bits, for every i < 2^bits <= 2^TABLE_BITS. Each length's table is
// built on its first use (a cold process with short transforms pays only for theirs).
const uint32_t* reversed_index_table(size_t bits)
{
    static std::array<std::once_flag, TABLE_BITS + 1> built;
    static std::array<std::vector<uint32_t>, TABLE_BITS + 1> tables;
    std::call_once(built[bits], [bits] {
        std::vector<uint32_t>& t = tables[bits];
        t.assign(size_t(1) << bits, 0);
        // i's reversal is (i / 2)'s shifted down one place, with i's lowest bit on top.
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = (t[i >> 1] >> 1) | static_cast<uint32_t>((i & 1u) << (bits - 1));
    });
    return tables[bits].data();
}

// The low nbits (at most 32) of x in reverse order: each 16-bit half through the table.
size_t reverse_bits(size_t x, size_t nbits)
{
    const uint32_t* r16 = reversed_index_table(TABLE_BITS);
    const uint64_t r = (uint64_t(r16[x & 0xffff]) << 16) | r16[(x >> 16) & 0xffff];
    return static_cast<size_t>(r >> (32 - nbits));
}

size_t log2_of(size_t n)
{
    size_t b = 0;
    while ((size_t(1) << b) < n)
        ++b;
    return b;
}

}  // namespace

void lib_fft_kernel_t::gather_bit_reversed(const lib_cplx_t* in, size_t len, lib_cplx_t* out,
                                           size_t n, const double* scale)
{
    const size_t bits = log2_of(n);
    auto load = [&](size_t j) {
        if (j >= len)
            return lib_cplx_t(0.0, 0.0);
        if (!scale)
            return in[j];
        const double v = *scale, re = in[j].real(), im = in[j].imag();
        return lib_cplx_t(re * v - im * 0.0, re * 0.0 + im * v);
    };
    if (bits <= GATHER_TABLE_BITS) {
        const uint32_t* reversed = reversed_index_table(bits);
        if (scale || len < n) {
            for (size_t i = 0; i < n; ++i)
                out[i] = load(reversed[i]);
        } else {
            for (size_t i = 0; i < n; ++i)
                out[i] = in[reversed[i]];
        }
        return;
    }
    // Tiles of 32 x 32: index bits [top q | middle | bottom q] reverse to
    // [rev(bottom) | rev(middle) | rev(top)], so reads and writes both touch whole lines.
    constexpr size_t q = 5, t = size_t(1) << q;
    const size_t mid_bits = bits - 2 * q, hi_shift = bits - q;
    const uint32_t* rev_q = reversed_index_table(q);
    const bool stream = n >= STREAM_SIZE && lib_stream_store_t::usable(out);
    lib_parallel_t::in_two(size_t(1) << mid_bits, n >= PARALLEL_SIZE, [&](size_t m0, size_t m1) {
        for (size_t mid = m0; mid < m1; ++mid) {
            const size_t rmid = reverse_bits(mid, mid_bits) << q;
            for (size_t top = 0; top < t; ++top) {
                lib_cplx_t* dst = out + ((top << hi_shift) | (mid << q));
                const size_t src = rmid | rev_q[top];
                if (stream) {
                    for (size_t b = 0; b < t; ++b)
                        lib_stream_store_t::put(dst + b, load((rev_q[b] << hi_shift) | src));
                } else {
                    for (size_t b = 0; b < t; ++b)
                        dst[b] = load((rev_q[b] << hi_shift) | src);
                }
            }
        }
        if (stream)
            lib_stream_store_t::finish();
    });
}

// The stage plan. Stage h (half-length h = 1, 2, 4, ... n/2) combines pairs h apart. The
// butterflies of one stage are independent, and stage h inside a block of 2h' >= 2h points
// needs only that block, so the order of work can follow the caches without changing any
// butterfly:
// 1. first-level blocks of L1_BLOCK (2048) points, 32 KiB of samples: all stages up to
//    h = 1024 run inside the block, two stages per sweep (four points held in registers);
//    an odd number of stages ends on one single radix-2 sweep;
// 2. second-level blocks of L2_BLOCK (32768) points, 512 KiB: the stages from 2048 up to
//    16384, again two per pass over the block;
// 3. the remaining stages over the whole array in one pass: COLUMN_WIDTH columns of
//    points L2_BLOCK apart at a time, two stages per sweep of the local block, the last
//    one alone when their count is odd.
// From PARALLEL_SIZE points on, the blocks, the columns and the gather are shared between
// two threads (independent work only).
// Every butterfly reads the same twiddle value and performs the same arithmetic as the
// textbook stage-by-stage loop, so results are identical bit for bit (tests compare them),
// whichever instruction set carries the butterflies.
void lib_fft_kernel_t::run(lib_cplx_t* data, size_t n, bool inverse)
{
    run(data, n, inverse, lib_simd_t::active());
}

void lib_fft_kernel_t::run(lib_cplx_t* data, size_t n, bool inverse, lib_simd_t::isa_t isa)
{
    run(data, n, inverse, isa, lib_fft_twiddle_t::get(n));
}

void lib_fft_kernel_t::run(lib_cplx_t* data, size_t n, bool inverse, lib_simd_t::isa_t isa,
                           const lib_fft_twiddle_t& table)
{
    const lib_iq_data_arr_t& compact = inverse ? *table.compact_inverse : *table.compact_forward;
    const twiddles_t tw{table.table.get(), table.length, inverse, compact.data()};

    const size_t l1 = n < L1_BLOCK ? n : L1_BLOCK;

    const size_t l2 = n < L2_BLOCK ? n : L2_BLOCK;
    const bool parallel = n >= PARALLEL_SIZE;
    lib_parallel_t::in_two(n / l2, parallel, [&](size_t first, size_t last) {
        for (size_t b2 = first * l2; b2 < last * l2; b2 += l2) {
            for (size_t b1 = 0; b1 < l2; b1 += l1)
                small_stages(isa, data + b2 + b1, l1, compact);
            block_stages(isa, data + b2, l2, l1, tw);
        }
    });
    if (n > l2)
        column_stages(isa, data, n, l2, tw, parallel);
    if (isa == isa_t::AVX2)
        lib_vector_state_t::clear_upper();  // whatever the compiler left: plain SSE code follows
}

// A butterfly whose inputs are all +0 gives +0 on both outputs whatever the twiddle
// (+0 + t and +0 - t are +0 when t is a zero of either sign), so groups made only of +0
// values may be skipped. With a tail of +0 values from `used` on, the stages below `used`
// run on data[0, used) alone, and each later stage h only on its first group, whose upper
// half [h, 2h) has not been touched yet and is still +0. The kept butterflies are the
// ones run() performs, with the same twiddles: the result is identical bit for bit.
void lib_fft_kernel_t::run_zero_tail(lib_cplx_t* data, size_t n, bool inverse)
{
    run_zero_tail(data, n, inverse, lib_simd_t::active());
}

void lib_fft_kernel_t::run_zero_tail(lib_cplx_t* data, size_t n, bool inverse, isa_t isa)
{
    constexpr size_t SMALLEST = 16;
    size_t used = n;
    while (used > SMALLEST && all_plus_zero(data + used / 2, used / 2))
        used /= 2;
    if (used == n)
        return run(data, n, inverse, isa);
    run(data, used, inverse, isa);
    const lib_fft_twiddle_t table = lib_fft_twiddle_t::get(n);
    const lib_iq_data_arr_t& compact = inverse ? *table.compact_inverse : *table.compact_forward;
    const twiddles_t tw{table.table.get(), table.length, inverse, compact.data()};
    for (size_t half = used; half < n; half *= 2) {
        if (const lib_cplx_t* w = tw.contiguous(half)) {
            lib_fft_butterflies_t::radix2(isa, data, data + half, w, half);
            continue;
        }
        lib_cplx_t w[CHUNK];
        for (size_t k0 = 0; k0 < half; k0 += CHUNK) {
            const size_t count = std::min(CHUNK, half - k0);
            tw.gather(half, k0, count, w);
            lib_fft_butterflies_t::radix2(isa, data + k0, data + half + k0, w, count);
        }
    }
    if (isa == isa_t::AVX2)
        lib_vector_state_t::clear_upper();
}
