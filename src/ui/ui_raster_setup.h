#pragma once
// How the toolkit's software painter is set up. The toolkit picks its fill and blend
// routines for the processor while its library loads, before main() runs, so the choice can
// only be made for a fresh start of the program.

class ui_raster_setup_t {
public:
    // The toolkit's AVX2 fill and blend routines ran three to six times slower than its
    // SSE4 ones on the Xeon machines this was measured on (clearing the charts' plot areas
    // took 6 ms instead of 1 ms per repaint), with the same pixels. Unless the user chose
    // already through QT_NO_CPU_FEATURE (an empty value keeps every routine), this sets it
    // to "avx2" and starts the program again in place with the same arguments; it returns
    // only when no new start was needed or it could not be made.
    static void before_start(char** argv);
};
