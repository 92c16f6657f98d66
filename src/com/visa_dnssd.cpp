/*
 * Browses for instrument services through the Avahi daemon and turns each result into a resource
 * string. The built-in browser runs one poll loop on the calling thread: announcements are queued,
 * a limited number of resolvers work the queue off, and each that finishes makes room for the
 * next. Results and the count of failures gather in the caller's outcome, and whatever is
 * unfinished at the deadline is counted as unresolved. Only the replaceable browser function is
 * shared between threads, under a mutex.
 */
#include "visa_dnssd.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <algorithm>
#include <deque>
#include <set>
#include <tuple>
#include <mutex>

#include "visa_address.h"
#include "visa_deadline.h"
#include "visa_discovery.h"

namespace {

std::mutex g_mutex;
visa_dnssd_t::browser_t g_browser;

// Owns copies of the texts, because the strings Avahi passes to a callback last only for that
// call.
struct pending_t {
    AvahiIfIndex interface;
    AvahiProtocol protocol;
    std::string name, type, domain;
};

struct browse_t {
    AvahiClient* client = nullptr;
    visa_dnssd_t::outcome_t* outcome = nullptr;
    std::deque<pending_t> waiting;  // announced, not yet given to a resolver
    // Resolvers created and not yet freed; start_more keeps it within MAX_RESOLVING.
    size_t resolving = 0;
    std::set<std::tuple<std::string, std::string, std::string>> seen;  // (type, name, domain)
};

// Declared ahead because start_more passes it to Avahi and it calls start_more in turn.
void resolved(AvahiServiceResolver* r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char* name,
              const char* type, const char*, const char*, const AvahiAddress* address, uint16_t port,
              AvahiStringList*, AvahiLookupResultFlags, void* data);

// Starts resolvers for waiting services while slots are free; a request the daemon refuses
// stays waiting for the next round.
void start_more(browse_t* b)
{
    while (b->resolving < visa_dnssd_t::MAX_RESOLVING && !b->waiting.empty()) {
        const pending_t& p = b->waiting.front();
        if (avahi_service_resolver_new(b->client, p.interface, p.protocol, p.name.c_str(), p.type.c_str(),
                                       p.domain.c_str(), AVAHI_PROTO_INET, static_cast<AvahiLookupFlags>(0), resolved,
                                       b) == nullptr)
            return;
        // Popped only once the resolver exists: p refers to this front entry, and a refused one
        // has to keep its place. With 40 waiting and all slots free, 32 start and 8 stay.
        b->waiting.pop_front();
        ++b->resolving;
    }
}

void resolved(AvahiServiceResolver* r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char* name,
              const char* type, const char*, const char*, const AvahiAddress* address, uint16_t port,
              AvahiStringList*, AvahiLookupResultFlags, void* data)
{
    auto* b = static_cast<browse_t*>(data);
    if (event == AVAHI_RESOLVER_FOUND && address != nullptr && address->proto == AVAHI_PROTO_INET) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        b->outcome->found.push_back({type != nullptr ? type : "", text, port, name != nullptr ? name : ""});
    } else {
        ++b->outcome->unresolved;
    }
    // Freed at its first answer, so one resolver lowers the count just once, and before
    // start_more, so that the daemon has the slot back when the next request arrives.
    avahi_service_resolver_free(r);
    --b->resolving;
    start_more(b);
}

void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data)
{
    auto* b = static_cast<browse_t*>(data);
    // Only new services matter; removals and Avahi's "all for now" are ignored, so browsing goes
    // on until the deadline.
    if (event != AVAHI_BROWSER_NEW || name == nullptr || type == nullptr || domain == nullptr)
        return;
    // An instance seen on a second interface is the same instrument.
    if (!b->seen.insert({type, name, domain}).second)
        return;
    b->waiting.push_back({interface, protocol, name, type, domain});
    start_more(b);
}

}  // namespace

const std::vector<std::string>& visa_dnssd_t::service_types()
{
    static const std::vector<std::string> types = {"_vxi-11._tcp", "_hislip._tcp", "_scpi-raw._tcp", "_lxi._tcp"};
    return types;
}

std::string visa_dnssd_t::resource_for(const service_t& s)
{
    // Port 0 announces that the service is not offered.
    if (s.address.empty() || s.port <= 0 || !visa_discovery_t::is_instrument_address(s.address))
        return std::string();
    // Stays empty for an unknown type, which returns "" below. The announced port is used for
    // HiSLIP and raw sockets only: a raw socket on 5025 ends in "::5025::SOCKET", while a VXI-11
    // string carries no port.
    std::string resource;
    if (s.type == "_vxi-11._tcp" || s.type == "_lxi._tcp")  // an LXI device answers VXI-11
        resource = "TCPIP0::" + s.address + "::inst0::INSTR";
    else if (s.type == "_hislip._tcp")
        resource = "TCPIP0::" + s.address + "::hislip0" +
                   (s.port != visa_address_t::HISLIP_PORT ? "," + std::to_string(s.port) : "") + "::INSTR";
    else if (s.type == "_scpi-raw._tcp")
        resource = "TCPIP0::" + s.address + "::" + std::to_string(s.port) + "::SOCKET";
    // Whatever the announcement held, only a well-formed resource string goes on.
    return visa_address_t::parse(resource).kind == visa_address_t::kind_t::INVALID ? std::string() : resource;
}

void visa_dnssd_t::set_browser(browser_t browser)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_browser = std::move(browser);
}

bool visa_dnssd_t::browse(uint32_t wait_ms, outcome_t& outcome, std::string& reason)
{
    browser_t browser;
    {
        // Copied under the lock and run outside it, so a browse lasting seconds does not hold up
        // set_browser.
        std::lock_guard<std::mutex> lock(g_mutex);
        browser = g_browser;
    }
    const bool ok = browser ? browser(wait_ms, outcome, reason) : _browse_avahi(wait_ms, outcome, reason);
    // Once per instance, whichever interface reported it (the built-in browser does so
    // already; a test's may not).
    std::set<std::pair<std::string, std::string>> seen;
    // The first of several equal (type, name) pairs is kept, in order of arrival; services without
    // a name cannot be compared and all stay.
    std::vector<service_t> once;
    for (service_t& s : outcome.found)
        if (s.name.empty() || seen.insert({s.type, s.name}).second)
            once.push_back(std::move(s));
    outcome.found = std::move(once);
    return ok;
}

bool visa_dnssd_t::_browse_avahi(uint32_t wait_ms, outcome_t& outcome, std::string& reason)
{
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (poll == nullptr) {
        reason = "DNS-SD not available (out of memory)";
        return false;
    }
    int error = 0;
    // The callbacks get a pointer to this local, so the client must be freed before it goes out of
    // scope.
    browse_t b;
    b.outcome = &outcome;
    // Without the no-fail flag, a daemon that is not running makes this fail at once instead of
    // being waited for.
    b.client = avahi_client_new(avahi_simple_poll_get(poll), static_cast<AvahiClientFlags>(0), nullptr, nullptr,
                                &error);
    if (b.client == nullptr) {
        reason = std::string("DNS-SD not available: ") + avahi_strerror(error);
        avahi_simple_poll_free(poll);
        return false;
    }
    std::vector<AvahiServiceBrowser*> browsers;
    for (const std::string& type : service_types())
        if (AvahiServiceBrowser* sb = avahi_service_browser_new(b.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
                                                                 type.c_str(), nullptr,
                                                                 static_cast<AvahiLookupFlags>(0), browsed, &b))
            browsers.push_back(sb);
    const visa_deadline_t deadline(wait_ms);
    while (!deadline.expired()) {
        // Sleeps at most 100 ms at a time, so refused requests are retried even when no event
        // arrives.
        if (avahi_simple_poll_iterate(poll, static_cast<int>(std::min<uint32_t>(deadline.remaining_ms(), 100))) != 0)
            break;
        start_more(&b);  // requests the daemon refused earlier, now that others are done
    }
    // Added to the failures already counted: of 50 announced with 10 found, 2 failed, 32 resolving
    // and 6 waiting, 40 are unresolved.
    outcome.unresolved += b.waiting.size() + b.resolving;
    for (AvahiServiceBrowser* sb : browsers)
        avahi_service_browser_free(sb);
    avahi_client_free(b.client);  // frees resolvers still running
    // Last, since the client's watches and timers live in this poll.
    avahi_simple_poll_free(poll);
    return true;
}
