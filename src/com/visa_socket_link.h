#pragma once
// A raw TCP socket instrument (TCPIP::host::port::SOCKET): writes go out as they are,
// an answer ends at a line feed.

#include <string>
#include <vector>

#include "visa_link.h"

class visa_socket_link_t : public visa_link_t {
public:
    ~visa_socket_link_t() override;

    tarvex_visa::ViStatus open(const std::string& host, int port, uint32_t timeout_ms);
    tarvex_visa::ViStatus write(const uint8_t* data, uint32_t count, uint32_t& written) override;
    tarvex_visa::ViStatus read(uint8_t* buffer, uint32_t count, uint32_t& got) override;

private:
    int m_fd = -1;
    std::vector<uint8_t> m_pending;  // received beyond the last answer handed out
};
