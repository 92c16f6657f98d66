#pragma once
// --case preset|mid|largest: one waveform update, stage by stage, with the same library
// objects and in the same order as the processing worker's modulation object.

#include <string>

class bench_case_chain_t {
public:
    // False when the name is not a chain case; total receives the summed milliseconds.
    static bool run(const std::string& name, double& total);
};
