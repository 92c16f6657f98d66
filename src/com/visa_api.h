#pragma once
// The instrument I/O seam: the seven calls the program makes, with the usual status
// conventions, served by an installed library when one works and otherwise by the
// built-in network backend. Which one is decided at the first viOpenDefaultRM.

#include <string>
#include <vector>

#include "visa_backend.h"
#include "visa_types.h"

namespace tarvex_visa {

// Before the first viOpenDefaultRM: the resources a search may report, and the library to
// use ("" for the usual names, "builtin" for the built-in backend). The environment
// variables TARVEX_VISA_RESOURCES (";"-separated) and TARVEX_VISA_LIBRARY add to and
// override these.
void configure(const std::vector<std::string>& resources, const std::string& library);
// Which backend serves the calls ("built-in" or the library's path); empty before the
// first viOpenDefaultRM.
std::string backend_name();

ViStatus viOpenDefaultRM(ViSession* rm);
ViStatus viFindRsrc(ViSession rm, const char* expr, ViSession* list, ViUInt32* count, char* desc);
ViStatus viFindNext(ViSession list, char* desc);
ViStatus viOpen(ViSession rm, const char* name, ViUInt32 mode, ViUInt32 timeout_ms, ViSession* vi);
ViStatus viClose(ViSession vi);
ViStatus viWrite(ViSession vi, const unsigned char* buf, ViUInt32 count, ViUInt32* written);
ViStatus viRead(ViSession vi, unsigned char* buf, ViUInt32 count, ViUInt32* got);
ViStatus viClear(ViSession vi);
ViStatus viReadSTB(ViSession vi, ViUInt16* stb);

// The I/O timeout of a session and a progress report for long writes (where possible).
void set_timeout(ViSession vi, ViUInt32 ms);
void set_progress(ViSession vi, visa_backend_t::progress_t progress);
// The instrument's own words about the last failure (HiSLIP error texts), or "".
std::string peer_text(ViSession vi);
// Why the calling thread's last failed viOpen failed, where the status says less, or "".
std::string open_failure_text();

}  // namespace tarvex_visa
