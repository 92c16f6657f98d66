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
    };
    // Fills the services found before the wait ends; false with the reason when browsing is
    // not possible at all.
    using browser_t = std::function<bool(uint32_t wait_ms, std::vector<service_t>& found, std::string& reason)>;

    static const std::vector<std::string>& service_types();
    // The resource string that reaches a service ("" for a type this program cannot use).
    static std::string resource_for(const service_t& service);
    // Browses with the installed browser (Avahi unless a test put another in).
    static bool browse(uint32_t wait_ms, std::vector<service_t>& found, std::string& reason);
    static void set_browser(browser_t browser);

private:
    static bool _browse_avahi(uint32_t wait_ms, std::vector<service_t>& found, std::string& reason);
};
