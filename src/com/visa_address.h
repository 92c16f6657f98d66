#pragma once
// A network instrument resource string taken apart: TCPIP[n]::host[::device][::INSTR]
// (VXI-11, device inst0 by default), TCPIP[n]::host::hislip[n][,port][::INSTR] (HiSLIP, port
// 4880 by default) or TCPIP[n]::host::port::SOCKET (raw socket). Keywords
// are case-insensitive; an IPv6 host is written in brackets.

#include <string>

class visa_address_t {
public:
    enum class kind_t { INVALID, VXI11, SOCKET, HISLIP, NOT_NETWORK };
    static constexpr int HISLIP_PORT = 4880;

    kind_t kind = kind_t::INVALID;
    std::string host;    // without brackets
    std::string device;  // VXI-11 device name, or the HiSLIP sub-address ("hislip0")
    int port = 0;        // SOCKET or HiSLIP port

    // NOT_NETWORK for USB, GPIB, serial and other interfaces this program cannot reach;
    // INVALID for anything malformed.
    static visa_address_t parse(const std::string& resource);
};
