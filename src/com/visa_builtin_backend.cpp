/*
 * Serves the instrument calls over network links, with sessions kept in three tables: managers,
 * search lists and open links. One counter numbers them all, so a session number belongs to one
 * table only and close() can try them in turn. open() parses the name, connects the matching kind
 * of link and files it under a new number. The I/O calls look the link up under the lock and use
 * it after releasing it, so a slow instrument blocks only its own callers.
 */
#include "visa_builtin_backend.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "visa_address.h"
#include "visa_hislip_link.h"
#include "visa_socket_link.h"
#include "visa_tcp.h"
#include "visa_vxi11_link.h"

using namespace tarvex_visa;

namespace {

void copy_name(const std::string& name, char* desc)
{
    // desc must have room for VI_FIND_BUFLEN bytes. Clearing it first and copying one less keeps
    // the text terminated; a longer name is cut.
    std::memset(desc, 0, VI_FIND_BUFLEN);
    std::strncpy(desc, name.c_str(), VI_FIND_BUFLEN - 1);
}

bool same(char a, char b)
{
    // The casts matter: toupper is undefined for a negative char.
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// "?" one character, "*" any run; the usual two-pointer matcher (no exponential backtracking).
bool glob(const char* e, const char* n)
{
    // star is the last "*" seen and resume the place in the name where its run ends for now. On a
    // mismatch the run grows by one character and matching restarts after the star. "A*C" against
    // "ABCC": the star first takes "B" and C matches, but a C is left over, so the star takes "BC"
    // and the last C matches.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n != '\0') {
        if (*e == '*') {
            star = e++;
            resume = n;
        } else if (*e != '\0' && (*e == '?' || same(*e, *n))) {
            ++e;
            ++n;
        } else if (star != nullptr) {
            e = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "TCPIP*" accepts "TCPIP".
    while (*e == '*')
        ++e;
    return *e == '\0';
}

// One text for each thread, so an open failing in one thread does not overwrite the reason another
// is about to read.
thread_local std::string t_open_failure;

// The connection's failure in words, for a status that says only "not found" or "timeout".
std::string connect_failure_text(int error)
{
    switch (error) {
    case 0: return std::string();
    case ECONNREFUSED: return "connection refused";
    case EHOSTUNREACH: return "no route to the host (or its name is unknown)";
    case ENETUNREACH: return "the network is unreachable";
    case ETIMEDOUT: return std::string();  // the status says timeout already
    case ECANCELED: return "cancelled";
    // Lower-cases the first letter of the system's text, to read like the phrases above.
    default: {
        std::string text = std::strerror(error);
        if (!text.empty())
            text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    }
    }
}

}  // namespace

std::string visa_builtin_backend_t::open_failure_text()
{
    return t_open_failure;
}

visa_builtin_backend_t::visa_builtin_backend_t(std::vector<std::string> resources)
    : m_resources(std::move(resources))
{
}

bool visa_builtin_backend_t::matches(const std::string& expr, const std::string& name)
{
    return glob(expr.c_str(), name.c_str());
}

// The caller must hold m_mutex. Numbers start at 1, which leaves 0 to mean no session, as open()
// reports on failure.
ViSession visa_builtin_backend_t::_new_session()
{
    return m_nextSession++;
}

ViStatus visa_builtin_backend_t::open_default_rm(ViSession* rm)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *rm = _new_session();
    // Only the presence of the key counts; the value is not read.
    m_managers[*rm] = true;
    return VI_SUCCESS;
}

ViStatus visa_builtin_backend_t::find_rsrc(ViSession rm, const char* expr, ViSession* list, ViUInt32* count,
                                           char* desc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_managers.count(rm) == 0)
        return VI_ERROR_INV_OBJECT;
    find_list_t found;
    for (const std::string& name : m_resources)
        if (matches(expr, name))
            found.names.push_back(name);
    // With no match no list is created, so there is nothing for the caller to close.
    if (found.names.empty())
        return VI_ERROR_RSRC_NFOUND;
    copy_name(found.names[0], desc);
    // The first name has gone out in desc already, so find_next() goes on from the second. With
    // three matches, count is 3 and find_next() succeeds twice before it returns
    // VI_ERROR_RSRC_NFOUND.
    found.next = 1;
    *count = static_cast<ViUInt32>(found.names.size());
    *list = _new_session();
    m_finds[*list] = found;
    return VI_SUCCESS;
}

ViStatus visa_builtin_backend_t::find_next(ViSession list, char* desc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_finds.find(list);
    if (it == m_finds.end())
        return VI_ERROR_INV_OBJECT;
    if (it->second.next >= it->second.names.size())
        return VI_ERROR_RSRC_NFOUND;
    copy_name(it->second.names[it->second.next++], desc);
    return VI_SUCCESS;
}

ViStatus visa_builtin_backend_t::open(ViSession rm, const char* name, ViUInt32, ViUInt32 timeout_ms, ViSession* vi)
{
    *vi = 0;
    {
        // Locked for this check alone: connecting can take up to the timeout, and other sessions
        // must not wait for it.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_managers.count(rm) == 0)
            return VI_ERROR_INV_OBJECT;
    }
    // A null name becomes an empty one, which parses as INVALID.
    std::string resource = name != nullptr ? name : "";
    // The worker names an added "localhost" LOCALHOST: this machine's VXI-11 instrument.
    if (resource.size() == 9 && matches("LOCALHOST", resource))
        resource = "TCPIP0::127.0.0.1::inst0::INSTR";
    const visa_address_t address = visa_address_t::parse(resource);
    std::shared_ptr<visa_link_t> link;
    // Stands for an INVALID address, which none of the branches below handles.
    ViStatus status = VI_ERROR_INV_RSRC_NAME;
    if (address.kind == visa_address_t::kind_t::NOT_NETWORK) {
        status = VI_ERROR_RSRC_NFOUND;
    } else if (address.kind == visa_address_t::kind_t::SOCKET) {
        // The concrete type is needed here because each kind of link takes different arguments to
        // open.
        auto socket = std::make_shared<visa_socket_link_t>();
        status = socket->open(address.host, address.port, timeout_ms);
        // Set even if the open failed, so that the link can be asked for its own words below.
        link = socket;
    } else if (address.kind == visa_address_t::kind_t::HISLIP) {
        auto hislip = std::make_shared<visa_hislip_link_t>();
        status = hislip->open(address.host, address.port, address.device, timeout_ms);
        link = hislip;
    } else if (address.kind == visa_address_t::kind_t::VXI11) {
        auto vxi = std::make_shared<visa_vxi11_link_t>();
        status = vxi->open(address.host, address.device, timeout_ms);
        link = vxi;
    }
    if (status != VI_SUCCESS) {
        // The instrument's own words or the phase that failed, else what the connection said.
        t_open_failure = !link ? std::string()
                         : !link->peer_text().empty() ? link->peer_text()
                                                      : connect_failure_text(visa_tcp_t::last_connect_error());
        return status;
    }
    // Success wipes the reason of an earlier failure in this thread.
    t_open_failure.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    *vi = _new_session();
    m_links[*vi] = link;
    return VI_SUCCESS;
}

ViStatus visa_builtin_backend_t::close(ViSession vi)
{
    std::shared_ptr<visa_link_t> link;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A search list or manager has no connection behind it, so erasing its entry is all there
        // is to do.
        if (m_finds.erase(vi) > 0 || m_managers.erase(vi) > 0)
            return VI_SUCCESS;
        auto it = m_links.find(vi);
        // An unknown or already closed session gives a warning status, not an error.
        if (it == m_links.end())
            return VI_WARN_NULL_OBJECT;
        // Taking the entry out under the lock lets just one of two concurrent closes get the link.
        // A read or write still running holds its own reference, so the link is destroyed only
        // when that call returns.
        link = it->second;
        m_links.erase(it);
    }
    link.reset();  // the link closes itself (outside the lock: it may talk to the device)
    return VI_SUCCESS;
}

// Returns a shared reference, so the link outlives a close() made by another thread during the
// call; null if the session is not an open link.
std::shared_ptr<visa_link_t> visa_builtin_backend_t::_link(ViSession vi)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_links.find(vi);
    return it == m_links.end() ? nullptr : it->second;
}

ViStatus visa_builtin_backend_t::write(ViSession vi, const unsigned char* buf, ViUInt32 count, ViUInt32* written)
{
    *written = 0;
    std::shared_ptr<visa_link_t> link = _link(vi);
    return link ? link->write(buf, count, *written) : VI_ERROR_INV_OBJECT;
}

ViStatus visa_builtin_backend_t::read(ViSession vi, unsigned char* buf, ViUInt32 count, ViUInt32* got)
{
    *got = 0;
    std::shared_ptr<visa_link_t> link = _link(vi);
    return link ? link->read(buf, count, *got) : VI_ERROR_INV_OBJECT;
}

ViStatus visa_builtin_backend_t::clear(ViSession vi)
{
    std::shared_ptr<visa_link_t> link = _link(vi);
    return link ? link->clear() : VI_ERROR_INV_OBJECT;
}

ViStatus visa_builtin_backend_t::read_stb(ViSession vi, ViUInt16* stb)
{
    *stb = 0;
    std::shared_ptr<visa_link_t> link = _link(vi);
    return link ? link->read_stb(*stb) : VI_ERROR_INV_OBJECT;
}

void visa_builtin_backend_t::set_timeout(ViSession vi, ViUInt32 ms)
{
    // An unknown session is silently ignored, as there is no status to return.
    if (std::shared_ptr<visa_link_t> link = _link(vi))
        link->set_timeout(ms);
}

void visa_builtin_backend_t::set_progress(ViSession vi, progress_t progress)
{
    if (std::shared_ptr<visa_link_t> link = _link(vi))
        link->set_progress(std::move(progress));
}

std::string visa_builtin_backend_t::peer_text(ViSession vi)
{
    std::shared_ptr<visa_link_t> link = _link(vi);
    return link ? link->peer_text() : std::string();
}
