/*
 * Loads an installed I/O library with dlopen and forwards the backend's calls to it through
 * function pointers. load() picks the library and _try() resolves its symbols, giving out an
 * object only when the required ones are there. The forwarding methods therefore call those
 * pointers unchecked, while the three optional ones are tested at each use.
 */
#include "visa_system_backend.h"

#include <dlfcn.h>

using namespace tarvex_visa;

namespace {
// Tried in this order; the first library that loads with the required calls wins.
const char* const USUAL_NAMES[] = {"libvisa.so.0", "libvisa.so", "librsvisa.so",
                                   "/usr/local/vxipnp/linux/bin/libvisa.so"};
constexpr ViUInt32 ATTR_TMO_VALUE = 0x3FFF001A;

template <typename F>
F symbol(void* handle, const char* name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}
}  // namespace

visa_system_backend_t::~visa_system_backend_t()
{
    if (m_handle != nullptr)
        dlclose(m_handle);
}

// An explicit path is the only one tried: if it fails, the result is null and the usual names are
// not searched.
std::unique_ptr<visa_system_backend_t> visa_system_backend_t::load(const std::string& path)
{
    if (!path.empty())
        return _try(path);
    for (const char* name : USUAL_NAMES)
        if (auto backend = _try(name))
            return backend;
    return nullptr;
}

std::unique_ptr<visa_system_backend_t> visa_system_backend_t::_try(const std::string& path)
{
    // RTLD_NOW makes a library with unresolvable functions fail here rather than at a later call;
    // RTLD_LOCAL keeps its symbols from resolving references in libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    std::unique_ptr<visa_system_backend_t> b(new visa_system_backend_t);
    // Stored before the symbols are looked up, so that the destructor unloads a library that turns
    // out incomplete.
    b->m_handle = handle;
    b->m_path = path;
    b->m_openRm = symbol<open_rm_t>(handle, "viOpenDefaultRM");
    b->m_find = symbol<find_t>(handle, "viFindRsrc");
    b->m_findNext = symbol<find_next_t>(handle, "viFindNext");
    b->m_open = symbol<open_t>(handle, "viOpen");
    b->m_close = symbol<close_t>(handle, "viClose");
    b->m_write = symbol<io_t>(handle, "viWrite");
    b->m_read = symbol<io_t>(handle, "viRead");
    b->m_setAttribute = symbol<set_attribute_t>(handle, "viSetAttribute");
    b->m_clear = symbol<clear_t>(handle, "viClear");
    b->m_readStb = symbol<read_stb_t>(handle, "viReadSTB");
    // The timeout, clear and status-byte calls are left out on purpose: a library without them is
    // still accepted.
    const bool complete = b->m_openRm && b->m_find && b->m_findNext && b->m_open && b->m_close && b->m_write &&
                          b->m_read;
    return complete ? std::move(b) : nullptr;
}

ViStatus visa_system_backend_t::open_default_rm(ViSession* rm)
{
    return m_openRm(rm);
}

ViStatus visa_system_backend_t::find_rsrc(ViSession rm, const char* expr, ViSession* list, ViUInt32* count,
                                          char* desc)
{
    return m_find(rm, expr, list, count, desc);
}

ViStatus visa_system_backend_t::find_next(ViSession list, char* desc)
{
    return m_findNext(list, desc);
}

ViStatus visa_system_backend_t::open(ViSession rm, const char* name, ViUInt32 mode, ViUInt32 timeout_ms,
                                     ViSession* vi)
{
    return m_open(rm, name, mode, timeout_ms, vi);
}

ViStatus visa_system_backend_t::close(ViSession vi)
{
    return m_close(vi);
}

ViStatus visa_system_backend_t::write(ViSession vi, const unsigned char* buf, ViUInt32 count, ViUInt32* written)
{
    // viRead and viWrite share one pointer type with a writable buffer, hence the cast; viWrite
    // takes the buffer as input.
    return m_write(vi, const_cast<unsigned char*>(buf), count, written);
}

ViStatus visa_system_backend_t::read(ViSession vi, unsigned char* buf, ViUInt32 count, ViUInt32* got)
{
    return m_read(vi, buf, count, got);
}

// Without viSetAttribute this silently does nothing, and the library's own timeout stays in force.
void visa_system_backend_t::set_timeout(ViSession vi, ViUInt32 ms)
{
    if (m_setAttribute != nullptr)
        m_setAttribute(vi, ATTR_TMO_VALUE, ms);
}

ViStatus visa_system_backend_t::clear(ViSession vi)
{
    return m_clear != nullptr ? m_clear(vi) : VI_ERROR_NSUP_OPER;
}

ViStatus visa_system_backend_t::read_stb(ViSession vi, ViUInt16* stb)
{
    *stb = 0;
    // The caller's byte is already 0 here, so it has a defined value even when the operation is
    // unsupported.
    return m_readStb != nullptr ? m_readStb(vi, stb) : VI_ERROR_NSUP_OPER;
}
