#pragma once
// --case export: the largest design written through three export profiles (the native file,
// int16 big-endian words for a vector generator, NumPy int16), each its bytes made and
// written to a temporary file: what an export costs beside the native file.

class bench_case_export_t {
public:
    static double run();
};
