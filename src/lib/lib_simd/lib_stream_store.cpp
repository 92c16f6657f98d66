/*
 * Drains pending streamed stores with a store fence; without x86 SIMD it does nothing.
 */
#include "lib_stream_store.h"

void lib_stream_store_t::finish()
{
#if defined(TARVEX_SIMD_X86)
    _mm_sfence();
#endif
}
