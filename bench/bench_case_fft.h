#pragma once
// --case fft: the library FFT and spectrum beside FFTW3 (ESTIMATE plan, one thread).

class bench_case_fft_t {
public:
    static double run();  // returns the summed milliseconds of the library's stages
};
