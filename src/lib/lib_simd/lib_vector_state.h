#pragma once
// Clears the upper halves of the processor's 256-bit vector registers (x86-64 with AVX).
// Code built for plain x86-64 runs several times slower while another part of the process
// (GUI painting code of the toolkit, here) has left them dirty: each legacy SSE
// instruction then waits on the upper state. Heavy loops on the GUI thread call this first.

class lib_vector_state_t {
public:
    static void clear_upper();
};
