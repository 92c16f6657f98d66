#pragma once
// Stores that bypass the caches (x86-64 non-temporal stores) for large arrays written once
// and read much later: an ordinary store first reads each line from memory, so writing a
// 64 MB array moved 128 MB. The values stored are the same either way.

#include <cstdint>

#include "lib_simd.h"
#include "lib_types.h"

#if defined(TARVEX_SIMD_X86)
#include <emmintrin.h>
#endif

class lib_stream_store_t {
public:
    // Whether put() may be used at dst (16-byte aligned; x86-64 only).
    static bool usable(const lib_cplx_t* dst)
    {
#if defined(TARVEX_SIMD_X86)
        return (reinterpret_cast<uintptr_t>(dst) & 15u) == 0;
#else
        (void)dst;
        return false;
#endif
    }

    // *dst = v around the caches; dst must be usable().
    static void put(lib_cplx_t* dst, const lib_cplx_t& v)
    {
#if defined(TARVEX_SIMD_X86)
        _mm_stream_pd(reinterpret_cast<double*>(dst), _mm_set_pd(v.imag(), v.real()));
#else
        *dst = v;
#endif
    }

    // Orders the streamed stores before any later store of this thread; call once after
    // the last put() and before the data is handed to another thread.
    static void finish();
};
