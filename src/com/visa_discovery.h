#pragma once
// Finding network instruments on request: one VXI-11 portmapper query (GETPORT for the
// core channel) sent to the broadcast address of every IPv4 interface that is up (the
// loopback one too, for instruments and simulators on this machine), answers collected
// until the deadline. Nothing is sent unless this is called.

#include <cstdint>
#include <string>
#include <vector>

class visa_discovery_t {
public:
    static constexpr uint32_t DEFAULT_WAIT_MS = 2000;  // well within the 3 s a search may take

    // The VXI-11 resource strings of the instruments that answered, in the order they did.
    static std::vector<std::string> broadcast_vxi11(uint32_t wait_ms = DEFAULT_WAIT_MS);
    // The addresses a query goes to (dotted IPv4).
    static std::vector<std::string> broadcast_addresses();
    // False for an address no instrument can have, whoever announces it: unspecified
    // (0.0.0.0, ::), broadcast (255.255.255.255 or an interface's), multicast, or not an
    // IP address at all. A download there would reach this machine's own services or many.
    static bool is_instrument_address(const std::string& address);
};
