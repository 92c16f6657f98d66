/*
 * Forwards each instrument call to a single backend held in one process-wide state. The first
 * forwarded call makes the choice, from what configure() stored and the environment, and later
 * calls reuse it. configure() therefore has to run before any of them; afterwards it still stores
 * its values, but nothing reads them again.
 */
#include "visa_api.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>

#include "visa_builtin_backend.h"
#include "visa_system_backend.h"

namespace tarvex_visa {

namespace {

// The mutex guards all the other fields. Once set, backend is never replaced, so the raw pointer
// that backend() hands out stays good after the lock is released.
struct state_t {
    std::mutex mutex;
    std::vector<std::string> resources;
    std::string library;
    std::unique_ptr<visa_backend_t> backend;
};

state_t& state()
{
    static state_t s;
    return s;
}

// Empty items are dropped: "a;;b;" gives "a" and "b".
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ';'))
        if (!item.empty())
            out.push_back(item);
    return out;
}

// The backend, chosen on first use: a working system library unless the built-in one is asked for.
visa_backend_t* backend()
{
    state_t& s = state();
    // Held through loading and probing, so two threads making the first call cannot each build a
    // backend.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.backend)
        return s.backend.get();
    // A copy, so the names from the environment are added for this choice without changing the
    // configured list.
    std::vector<std::string> resources = s.resources;
    if (const char* env = std::getenv("TARVEX_VISA_RESOURCES"))
        for (const std::string& r : split(env))
            resources.push_back(r);
    std::string library = s.library;
    if (const char* env = std::getenv("TARVEX_VISA_LIBRARY"))
        library = env;
    if (library != "builtin") {
        auto system = visa_system_backend_t::load(library);
        ViSession probe = 0;
        // A library counts as working only if it can open a resource manager. The probe session is
        // closed at once, as the caller opens its own.
        if (system && system->open_default_rm(&probe) == VI_SUCCESS) {
            system->close(probe);
            s.backend = std::move(system);
            return s.backend.get();
        }
    }
    // Only the built-in backend is given the resource list.
    s.backend = std::make_unique<visa_builtin_backend_t>(resources);
    return s.backend.get();
}

}  // namespace

void configure(const std::vector<std::string>& resources, const std::string& library)
{
    state_t& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.resources = resources;
    s.library = library;
}

std::string backend_name()
{
    // Looks without choosing, so asking for the name does not trigger the load.
    state_t& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.backend ? s.backend->name() : std::string();
}

// Here and below, backend() has released the state's lock before the call runs, so slow I/O on one
// session does not hold up calls on another.
ViStatus viOpenDefaultRM(ViSession* rm) { return backend()->open_default_rm(rm); }
ViStatus viFindRsrc(ViSession rm, const char* expr, ViSession* list, ViUInt32* count, char* desc)
{
    return backend()->find_rsrc(rm, expr, list, count, desc);
}
ViStatus viFindNext(ViSession list, char* desc) { return backend()->find_next(list, desc); }
ViStatus viOpen(ViSession rm, const char* name, ViUInt32 mode, ViUInt32 timeout_ms, ViSession* vi)
{
    return backend()->open(rm, name, mode, timeout_ms, vi);
}
ViStatus viClose(ViSession vi) { return backend()->close(vi); }
ViStatus viWrite(ViSession vi, const unsigned char* buf, ViUInt32 count, ViUInt32* written)
{
    return backend()->write(vi, buf, count, written);
}
ViStatus viRead(ViSession vi, unsigned char* buf, ViUInt32 count, ViUInt32* got)
{
    return backend()->read(vi, buf, count, got);
}
ViStatus viClear(ViSession vi)
{
    return backend()->clear(vi);
}
ViStatus viReadSTB(ViSession vi, ViUInt16* stb)
{
    return backend()->read_stb(vi, stb);
}
void set_timeout(ViSession vi, ViUInt32 ms) { backend()->set_timeout(vi, ms); }
void set_progress(ViSession vi, visa_backend_t::progress_t progress) { backend()->set_progress(vi, std::move(progress)); }
std::string peer_text(ViSession vi) { return backend()->peer_text(vi); }
std::string open_failure_text() { return backend()->open_failure_text(); }

}  // namespace tarvex_visa
