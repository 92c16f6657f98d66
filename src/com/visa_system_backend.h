/*
 * Declares a backend that passes each operation to a library chosen at run time. load() is the way
 * to get a usable object, since a directly constructed one has only null pointers. The object then
 * holds the library handle together with the functions resolved from it, and both last until its
 * destruction.
 */
#pragma once
// An installed instrument I/O library, loaded at run time. Used only when all seven calls
// resolve and its resource manager opens.

#include <memory>
#include <string>

#include "visa_backend.h"

// load() checks only that the symbols exist; whether the resource manager opens shows when
// open_default_rm() is called.
class visa_system_backend_t : public visa_backend_t {
public:
    // Unloads the library, after which the function pointers are dangling; sessions should be
    // closed before that.
    ~visa_system_backend_t() override;

    // The library at `path` (or the usual names when empty), or null when none works.
    static std::unique_ptr<visa_system_backend_t> load(const std::string& path);

    // Gives the path or library name that loaded, such as "libvisa.so.0". The pointer belongs to
    // m_path and is valid only while this object lives.
    const char* name() const override { return m_path.c_str(); }
    tarvex_visa::ViStatus open_default_rm(tarvex_visa::ViSession* rm) override;
    // No size is passed for desc, so the caller must provide VI_FIND_BUFLEN bytes, here and in
    // find_next().
    tarvex_visa::ViStatus find_rsrc(tarvex_visa::ViSession rm, const char* expr, tarvex_visa::ViSession* list,
                                    tarvex_visa::ViUInt32* count, char* desc) override;
    tarvex_visa::ViStatus find_next(tarvex_visa::ViSession list, char* desc) override;
    tarvex_visa::ViStatus open(tarvex_visa::ViSession rm, const char* name, tarvex_visa::ViUInt32 mode,
                               tarvex_visa::ViUInt32 timeout_ms, tarvex_visa::ViSession* vi) override;
    tarvex_visa::ViStatus close(tarvex_visa::ViSession vi) override;
    tarvex_visa::ViStatus write(tarvex_visa::ViSession vi, const unsigned char* buf, tarvex_visa::ViUInt32 count,
                                tarvex_visa::ViUInt32* written) override;
    tarvex_visa::ViStatus read(tarvex_visa::ViSession vi, unsigned char* buf, tarvex_visa::ViUInt32 count,
                               tarvex_visa::ViUInt32* got) override;
    void set_timeout(tarvex_visa::ViSession vi, tarvex_visa::ViUInt32 ms) override;
    // A write is handed to the library as one call, so there is no point in between at which to
    // report progress.
    void set_progress(tarvex_visa::ViSession, progress_t) override {}
    tarvex_visa::ViStatus clear(tarvex_visa::ViSession vi) override;
    tarvex_visa::ViStatus read_stb(tarvex_visa::ViSession vi, tarvex_visa::ViUInt16* stb) override;

private:
    using open_rm_t = tarvex_visa::ViStatus (*)(tarvex_visa::ViSession*);
    using find_t = tarvex_visa::ViStatus (*)(tarvex_visa::ViSession, const char*, tarvex_visa::ViSession*,
                                             tarvex_visa::ViUInt32*, char*);
    using find_next_t = tarvex_visa::ViStatus (*)(tarvex_visa::ViSession, char*);
    using open_t = tarvex_visa::ViStatus (*)(tarvex_visa::ViSession, const char*, tarvex_visa::ViUInt32,
                                             tarvex_visa::ViUInt32, tarvex_visa::ViSession*);
    using close_t = tarvex_visa::ViStatus (*)(tarvex_visa::ViSession);
    using io_t = tarvex_visa::ViStatus (*)(tarvex_visa::ViSession, unsigned char*, tarvex_visa::ViUInt32,
                                           tarvex_visa::ViUInt32*);
    using set_attribute_t = tarvex_visa::ViStatus (*)(tarvex_visa::ViSession, tarvex_visa::ViUInt32, uint64_t);

    // Makes one attempt with one name; null means that it did not load or lacks a required call.
    static std::unique_ptr<visa_system_backend_t> _try(const std::string& path);

    // Must stay open as long as the pointers below are in use, because they point into the loaded
    // library.
    void* m_handle = nullptr;
    std::string m_path;
    // This pointer and the next six are required: _try() rejects a library that leaves one of them
    // null.
    open_rm_t m_openRm = nullptr;
    find_t m_find = nullptr;
    find_next_t m_findNext = nullptr;
    open_t m_open = nullptr;
    close_t m_close = nullptr;
    io_t m_write = nullptr;
    io_t m_read = nullptr;
    set_attribute_t m_setAttribute = nullptr;  // optional: the I/O timeout
    using clear_t = tarvex_visa::ViStatus (*)(tarvex_visa::ViSession);
    using read_stb_t = tarvex_visa::ViStatus (*)(tarvex_visa::ViSession, tarvex_visa::ViUInt16*);
    clear_t m_clear = nullptr;  // optional: device clear and the status byte
    // When null, read_stb() answers VI_ERROR_NSUP_OPER, as clear() does for its own pointer.
    read_stb_t m_readStb = nullptr;
};
