#pragma once
// What performs the seven instrument I/O calls: an installed system library or the
// built-in network backend. Chosen once, when the resource manager opens.

#include <functional>
#include <string>

#include "visa_types.h"

class visa_backend_t {
public:
    using progress_t = std::function<void(uint64_t done, uint64_t total)>;

    virtual ~visa_backend_t() = default;
    virtual const char* name() const = 0;
    virtual tarvex_visa::ViStatus open_default_rm(tarvex_visa::ViSession* rm) = 0;
    virtual tarvex_visa::ViStatus find_rsrc(tarvex_visa::ViSession rm, const char* expr, tarvex_visa::ViSession* list,
                                            tarvex_visa::ViUInt32* count, char* desc) = 0;
    virtual tarvex_visa::ViStatus find_next(tarvex_visa::ViSession list, char* desc) = 0;
    virtual tarvex_visa::ViStatus open(tarvex_visa::ViSession rm, const char* name, tarvex_visa::ViUInt32 mode,
                                       tarvex_visa::ViUInt32 timeout_ms, tarvex_visa::ViSession* vi) = 0;
    virtual tarvex_visa::ViStatus close(tarvex_visa::ViSession vi) = 0;
    virtual tarvex_visa::ViStatus write(tarvex_visa::ViSession vi, const unsigned char* buf, tarvex_visa::ViUInt32 count,
                                        tarvex_visa::ViUInt32* written) = 0;
    virtual tarvex_visa::ViStatus read(tarvex_visa::ViSession vi, unsigned char* buf, tarvex_visa::ViUInt32 count,
                                       tarvex_visa::ViUInt32* got) = 0;
    // Device clear and the status byte; a backend without them says VI_ERROR_NSUP_OPER.
    virtual tarvex_visa::ViStatus clear(tarvex_visa::ViSession) { return tarvex_visa::VI_ERROR_NSUP_OPER; }
    virtual tarvex_visa::ViStatus read_stb(tarvex_visa::ViSession, tarvex_visa::ViUInt16* stb)
    {
        *stb = 0;
        return tarvex_visa::VI_ERROR_NSUP_OPER;
    }
    // The I/O timeout of one session; a backend that cannot set it ignores the call.
    virtual void set_timeout(tarvex_visa::ViSession vi, tarvex_visa::ViUInt32 ms) = 0;
    // Called while a long write is under way, where the backend can tell.
    virtual void set_progress(tarvex_visa::ViSession vi, progress_t progress) = 0;
    // The instrument's own words about the last failure, where the backend has them.
    virtual std::string peer_text(tarvex_visa::ViSession) { return std::string(); }
    // Why the calling thread's last failed open failed, in words ("connection refused"),
    // where the backend knows more than the status says.
    virtual std::string open_failure_text() { return std::string(); }
};
