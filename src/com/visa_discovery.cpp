/*
 * Finds VXI-11 instruments by broadcasting a portmapper query over UDP and collecting the answers
 * until the wait is over. broadcast_vxi11() sends one query to each address from
 * broadcast_addresses(), and all of them share a transaction id. A reply counts only if it comes
 * from the portmapper's port, carries that id and names a usable port; its sender then becomes a
 * resource string. Failures to list interfaces or open the socket give an empty list.
 */
#include "visa_discovery.h"

#include <algorithm>
#include <random>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "visa_deadline.h"
#include "visa_tcp.h"
#include "visa_vxi11_link.h"
#include "visa_xdr.h"

namespace {

constexpr uint32_t PORTMAP_PROGRAM = 100000, PORTMAP_VERSION = 2, PORTMAP_GETPORT = 3;
constexpr uint32_t CALL = 0, REPLY = 1, RPC_VERSION = 2;

// Ten header words and four arguments make 56 bytes. A datagram needs no record mark, so the
// message begins with the transaction id.
std::vector<uint8_t> getport_call(uint32_t xid)
{
    visa_xdr_t m;
    for (uint32_t w : {xid, CALL, RPC_VERSION, PORTMAP_PROGRAM, PORTMAP_VERSION, PORTMAP_GETPORT, 0u, 0u, 0u, 0u})
        m.put_u32(w);  // the last four: no credentials, no verifier
    // The arguments are program, version, protocol and port; the port means nothing in a query and
    // is 0.
    for (uint32_t w : {visa_vxi11_link_t::DEVICE_CORE_PROGRAM, 1u, 6u /* TCP */, 0u})
        m.put_u32(w);
    return m.bytes();
}

// The core channel's port from a GETPORT reply to `xid`, or 0.
uint32_t port_of_reply(const uint8_t* data, size_t size, uint32_t xid)
{
    visa_xdr_t r(std::vector<uint8_t>(data, data + size));
    uint32_t got_xid = 0, type = 0, status = 0, flavor = 0, accepted = 0, port = 0;
    const uint8_t* verifier = nullptr;
    uint32_t verifier_length = 0;
    // Each get moves the reader on, so the tests must stay in the order of the fields in the
    // reply. The first short or unexpected field ends the chain.
    if (!r.get_u32(got_xid) || got_xid != xid || !r.get_u32(type) || type != REPLY || !r.get_u32(status) ||
        status != 0 || !r.get_u32(flavor) || !r.get_opaque(verifier, verifier_length, 400) || !r.get_u32(accepted) ||
        accepted != 0 || !r.get_u32(port))
        return 0;
    // A portmapper answers 0 if the program is not registered, so a host without a VXI-11 core
    // channel is dropped here too.
    return port > 0 && port < 65536 ? port : 0;
}

}  // namespace

std::vector<std::string> visa_discovery_t::broadcast_addresses()
{
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // ifa_addr can be null for an interface without an address, so that test has to come
        // first.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_UP) == 0)
            continue;
        in_addr a{};
        // Loopback has no broadcast address of its own; this one lets an instrument served on this
        // machine be found as well.
        if (i->ifa_flags & IFF_LOOPBACK)
            inet_pton(AF_INET, "127.255.255.255", &a);
        else if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr != nullptr)
            a = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr;
        else
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &a, text, sizeof text);
        // Two addresses on one subnet share a broadcast address, which should be asked once.
        if (std::find(out.begin(), out.end(), text) == out.end())
            out.emplace_back(text);
    }
    freeifaddrs(list);
    return out;
}

// Accepts only numeric addresses that can belong to a single host; a host name fails both
// conversions and gives false.
bool visa_discovery_t::is_instrument_address(const std::string& address)
{
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        // In host order the first byte is on top, so a >> 28 equal to 0xE means a first byte from
        // 224 to 239.
        const uint32_t a = ntohl(v4.s_addr);
        if ((a >> 24) == 0 || a == 0xFFFFFFFFu || (a >> 28) == 0xE)  // 0.0.0.0/8, broadcast, 224.0.0.0/4
            return false;
        // A subnet's broadcast address looks like any other, so it can only be recognised from
        // this machine's interfaces.
        const std::vector<std::string> broadcasts = broadcast_addresses();
        return std::find(broadcasts.begin(), broadcasts.end(), address) == broadcasts.end();
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1)
        return !IN6_IS_ADDR_UNSPECIFIED(&v6) && !IN6_IS_ADDR_MULTICAST(&v6);
    return false;
}

std::vector<std::string> visa_discovery_t::broadcast_vxi11(uint32_t wait_ms)
{
    std::vector<std::string> found;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return found;
    const int one = 1;
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    // A transaction id no one can guess, so that a reply is one to this query.
    const uint32_t xid = std::random_device{}();
    const std::vector<uint8_t> call = getport_call(xid);
    for (const std::string& address : broadcast_addresses()) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(visa_vxi11_link_t::portmap_port()));
        inet_pton(AF_INET, address.c_str(), &to.sin_addr);
        // The result is not looked at: an interface that cannot send is passed over and the others
        // are still asked.
        sendto(fd, call.data(), call.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // One deadline for the whole loop, started after the last query, so a stream of replies cannot
    // prolong the search.
    const visa_deadline_t deadline(wait_ms);
    uint8_t reply[1500];
    while (visa_tcp_t::wait(fd, false, deadline)) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // MSG_DONTWAIT because a datagram reported as ready can still be discarded, and a blocking
        // call would then outlast the deadline.
        const ssize_t n = recvfrom(fd, reply, sizeof reply, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
        // Only the portmapper answers a portmapper query, from its own port.
        if (n <= 0 || ntohs(from.sin_port) != visa_vxi11_link_t::portmap_port() ||
            port_of_reply(reply, static_cast<size_t>(n), xid) == 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        if (!is_instrument_address(text))
            continue;
        const std::string resource = std::string("TCPIP0::") + text + "::inst0::INSTR";
        // A host reached through several broadcast addresses answers more than once but is listed
        // once.
        if (std::find(found.begin(), found.end(), resource) == found.end())
            found.push_back(resource);
    }
    ::close(fd);
    return found;
}
