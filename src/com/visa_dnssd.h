#pragma once
// DNS-SD browsing for instruments through the system's Avahi daemon (no mDNS stack of our
// own): _vxi-11._tcp, _hislip._tcp, _scpi-raw._tcp and _lxi._tcp, resolved to resource
// strings. Without a daemon it says so and finds nothing. Tests put their own browser in
// its place.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class visa_dnssd_t {
public:
    struct service_t {
        std::string type;     // "_hislip._tcp"
        std::string address;  // dotted IPv4
        int port = 0;
        std::string name;     // the instance's name: the same on every interface it is seen on
    };
    struct outcome_t {
        std::vector<service_t> found;
        size_t unresolved = 0;  // announced, but not resolved within the wait
    };
    // Fills the services found before the wait ends; false with the reason when browsing is
    // not possible at all.
    using browser_t = std::function<bool(uint32_t wait_ms, outcome_t& outcome, std::string& reason)>;
    // At most this many resolver requests at once: the daemon refuses a client more objects
    // ("Too many objects for client"), so the rest wait for a slot.
    static constexpr size_t MAX_RESOLVING = 32;

    static const std::vector<std::string>& service_types();
    // The resource string that reaches a service ("" for a type this program cannot use, an
    // address no instrument can have, or port 0, which announces that there is no service).
    static std::string resource_for(const service_t& service);
    // Browses with the installed browser (Avahi unless a test put another in); an instance
    // seen on several interfaces is kept once.
    static bool browse(uint32_t wait_ms, outcome_t& outcome, std::string& reason);
    static void set_browser(browser_t browser);

private:
    static bool _browse_avahi(uint32_t wait_ms, outcome_t& outcome, std::string& reason);
};
