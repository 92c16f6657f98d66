/*
 * Asks the processor about AVX once and keeps the answer, because executing the clearing
 * instruction without AVX support would fault.
 */
#include "lib_vector_state.h"

#include "lib_simd.h"

#if defined(TARVEX_SIMD_X86)
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void zero_upper()
{
    _mm256_zeroupper();
}

}  // namespace

void lib_vector_state_t::clear_upper()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zero_upper();
}
#else
void lib_vector_state_t::clear_upper()
{
}
#endif
