#pragma once
// --case design: the largest design computed through the headless facade (what tarvex-cli
// and the Python module call), three times: the yardstick of the module's compute().

class bench_case_design_t {
public:
    static double run();
};
