#include "visa_dnssd.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <algorithm>
#include <mutex>

#include "visa_address.h"
#include "visa_deadline.h"

namespace {

std::mutex g_mutex;
visa_dnssd_t::browser_t g_browser;

struct browse_t {
    AvahiClient* client = nullptr;
    std::vector<visa_dnssd_t::service_t>* found = nullptr;
};

void resolved(AvahiServiceResolver* r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
              const char* type, const char*, const char*, const AvahiAddress* address, uint16_t port,
              AvahiStringList*, AvahiLookupResultFlags, void* data)
{
    auto* b = static_cast<browse_t*>(data);
    if (event == AVAHI_RESOLVER_FOUND && address != nullptr && address->proto == AVAHI_PROTO_INET) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        b->found->push_back({type != nullptr ? type : "", text, port});
    }
    avahi_service_resolver_free(r);
}

void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data)
{
    auto* b = static_cast<browse_t*>(data);
    if (event == AVAHI_BROWSER_NEW)
        avahi_service_resolver_new(b->client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                   static_cast<AvahiLookupFlags>(0), resolved, b);
}

}  // namespace

const std::vector<std::string>& visa_dnssd_t::service_types()
{
    static const std::vector<std::string> types = {"_vxi-11._tcp", "_hislip._tcp", "_scpi-raw._tcp", "_lxi._tcp"};
    return types;
}

std::string visa_dnssd_t::resource_for(const service_t& s)
{
    if (s.address.empty())
        return std::string();
    std::string resource;
    if (s.type == "_vxi-11._tcp" || s.type == "_lxi._tcp")  // an LXI device answers VXI-11
        resource = "TCPIP0::" + s.address + "::inst0::INSTR";
    else if (s.type == "_hislip._tcp")
        resource = "TCPIP0::" + s.address + "::hislip0" +
                   (s.port > 0 && s.port != visa_address_t::HISLIP_PORT ? "," + std::to_string(s.port) : "") +
                   "::INSTR";
    else if (s.type == "_scpi-raw._tcp" && s.port > 0)
        resource = "TCPIP0::" + s.address + "::" + std::to_string(s.port) + "::SOCKET";
    // Whatever the announcement held, only a well-formed resource string goes on.
    return visa_address_t::parse(resource).kind == visa_address_t::kind_t::INVALID ? std::string() : resource;
}

void visa_dnssd_t::set_browser(browser_t browser)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_browser = std::move(browser);
}

bool visa_dnssd_t::browse(uint32_t wait_ms, std::vector<service_t>& found, std::string& reason)
{
    browser_t browser;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        browser = g_browser;
    }
    return browser ? browser(wait_ms, found, reason) : _browse_avahi(wait_ms, found, reason);
}

bool visa_dnssd_t::_browse_avahi(uint32_t wait_ms, std::vector<service_t>& found, std::string& reason)
{
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (poll == nullptr) {
        reason = "DNS-SD not available (out of memory)";
        return false;
    }
    int error = 0;
    browse_t b;
    b.found = &found;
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
    while (!deadline.expired())
        if (avahi_simple_poll_iterate(poll, static_cast<int>(std::min<uint32_t>(deadline.remaining_ms(), 100))) != 0)
            break;
    for (AvahiServiceBrowser* sb : browsers)
        avahi_service_browser_free(sb);
    avahi_client_free(b.client);  // frees resolvers still running
    avahi_simple_poll_free(poll);
    return true;
}
