#pragma once
// --case views (offscreen): refresh and repaint of the spectrum and I/Q views with the
// largest waveform, and Update-to-screen time for the preset and the largest case.

class bench_case_views_t {
public:
    static double run(int argc, char** argv);
    // --case window: the window alone, through a largest Update; its resident memory after.
    static double run_window(int argc, char** argv);
};
