/*
 * Issues the store fence on x86-64; elsewhere the call does nothing.
 */
#include "lib_stream_store.h"

void lib_stream_store_t::finish()
{
#if defined(__x86_64__)
    _mm_sfence();
#endif
}
