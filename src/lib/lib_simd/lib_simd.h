#pragma once
// The instruction sets of the library's vector paths (the FFT's butterflies, the window
// sums, the crest reduction's pulses): which the processor has, and the one in use, chosen
// once per process. Every path gives the scalar path's bits; only the speed differs.

// Defined where the x86-64 vector paths are built: the one test of the target for all.
#if defined(__x86_64__)
#define TARVEX_SIMD_X86 1
// A function built for AVX2 inside code built for plain x86-64; called only where
// supported(AVX2) holds.
#define TARVEX_AVX2 __attribute__((target("avx2")))
#endif

class lib_simd_t {
public:
    enum class isa_t { SCALAR, SSE2, AVX2 };

    // AVX2 where the processor and system support it, else SSE2 on x86-64, else scalar.
    // TARVEX_FFT_ISA=scalar|sse2|avx2 chooses one (never beyond what the processor has).
    static isa_t active();
    static bool supported(isa_t isa);
    static const char* name(isa_t isa);
};
