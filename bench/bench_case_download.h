#pragma once
// --case download: a 13 MB waveform to the project's fake instrument on 127.0.0.1, over
// VXI-11 and over a raw socket, with the throughput of each.

class bench_case_download_t {
public:
    static double run();
};
