#pragma once
// Small blocking TCP helpers with timeouts, shared by the VXI-11 and socket links.

#include <cstddef>
#include <cstdint>
#include <string>

class visa_tcp_t {
public:
    // A connected socket to host:port within timeout_ms, or -1 (errno tells why).
    static int connect(const std::string& host, int port, uint32_t timeout_ms);
    // Waits until fd is readable (or writable); false on timeout or error.
    static bool wait(int fd, bool for_write, uint32_t timeout_ms);
    // Sends all of data; false on timeout or a broken connection.
    static bool send_all(int fd, const uint8_t* data, size_t count, uint32_t timeout_ms);
};
