#pragma once
// A raw TCP socket instrument (TCPIP::host::port::SOCKET): writes go out as they are (the
// caller frames them), an answer ends at a line feed. A write first drops what is left
// unread of an earlier answer, so that it cannot pass for the answer to the next command.

#include <string>
#include <vector>

#include "visa_link.h"

class visa_socket_link_t : public visa_link_t {
public:
    ~visa_socket_link_t() override;

    tarvex_visa::ViStatus open(const std::string& host, int port, uint32_t timeout_ms);
    tarvex_visa::ViStatus write(const uint8_t* data, uint32_t count, uint32_t& written) override;
    tarvex_visa::ViStatus read(uint8_t* buffer, uint32_t count, uint32_t& got) override;
    // A raw socket has no clear of its own: what is left unread is dropped. The status byte
    // is asked for as "*STB?", as line-based instruments answer it.
    tarvex_visa::ViStatus clear() override;
    tarvex_visa::ViStatus read_stb(uint16_t& stb) override;

private:
    tarvex_visa::ViStatus _drop_unread();

    int m_fd = -1;
    std::vector<uint8_t> m_pending;  // received beyond the last answer handed out
};
