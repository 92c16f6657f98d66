#pragma once
// --case views (offscreen): refresh and repaint of the spectrum and I/Q views with the
// largest waveform, and Update-to-screen time for the preset and the largest case.

class bench_case_views_t {
public:
    static double run(int argc, char** argv);
};
