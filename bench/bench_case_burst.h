#pragma once
// --case burst: 1 024 bursts of 100 64QAM symbols, 32 samples a symbol, with a sync word, a
// CRC-16, pilots, sin² ramps, guards and four marker channels (about 3.5 M samples), made
// and transformed as the worker does, beside the largest continuous design's same chain.
// bench/bench_burst_numpy.py builds the same frame with numpy and runs this case too.

class bench_case_burst_t {
public:
    static double run();
};
