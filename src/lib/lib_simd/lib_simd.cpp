/*
 * Picks the instruction set for the whole process: active() keeps the result of chosen(), which
 * takes the environment variable's choice where the processor supports it and falls back to
 * best_supported() otherwise. A refused or unknown value is reported and the program carries on.
 */
#include "lib_simd.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib_report.h"

namespace {

lib_simd_t::isa_t best_supported()
{
    if (lib_simd_t::supported(lib_simd_t::isa_t::AVX2))
        return lib_simd_t::isa_t::AVX2;
    if (lib_simd_t::supported(lib_simd_t::isa_t::SSE2))
        return lib_simd_t::isa_t::SSE2;
    return lib_simd_t::isa_t::SCALAR;
}

lib_simd_t::isa_t chosen()
{
    using isa_t = lib_simd_t::isa_t;
    const isa_t best = best_supported();
    const char* env = std::getenv("TARVEX_FFT_ISA");
    if (env == nullptr)
        return best;
    // The match is exact and case-sensitive, so "AVX2" counts as unknown and reaches the last
    // report.
    for (isa_t isa : {isa_t::SCALAR, isa_t::SSE2, isa_t::AVX2})
        if (std::strcmp(env, lib_simd_t::name(isa)) == 0) {
            if (lib_simd_t::supported(isa))
                return isa;
            lib_report_t::line("lib_simd_t",
                               std::string("TARVEX_FFT_ISA=") + env + " is not supported by this processor; using " +
                                   lib_simd_t::name(best));
            return best;
        }
    // A typing error must not pass for a choice made.
    lib_report_t::line("lib_simd_t",
                       std::string("TARVEX_FFT_ISA=") + env + " is ignored (valid: scalar, sse2, avx2); using " +
                           lib_simd_t::name(best));
    return best;
}

}  // namespace

bool lib_simd_t::supported(isa_t isa)
{
    switch (isa) {
    case isa_t::SCALAR: return true;
#ifdef TARVEX_SIMD_X86
    case isa_t::SSE2: return true;  // part of x86-64
    case isa_t::AVX2: return __builtin_cpu_supports("avx2");
#else
    // Without the x86-64 paths only SCALAR is supported, so best_supported() ends there.
    default: return false;
#endif
    }
    return false;
}

const char* lib_simd_t::name(isa_t isa)
{
    switch (isa) {
    case isa_t::SCALAR: return "scalar";
    case isa_t::SSE2: return "sse2";
    case isa_t::AVX2: return "avx2";
    }
    return "scalar";
}

lib_simd_t::isa_t lib_simd_t::active()
{
    // Initialised by the first call, even with several threads calling at once; later changes to
    // the variable have no effect.
    static const isa_t isa = chosen();
    return isa;
}
