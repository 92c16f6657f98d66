#pragma once
// A VXI-11 instrument (TCPIP::host[::device]::INSTR): the portmapper names the core
// channel's port, create_link opens the device, device_write carries a message in pieces
// of the instrument's maxRecvSize with END on the last, device_read returns the answer.

#include <string>

#include "visa_link.h"

struct __rpc_client;

class visa_vxi11_link_t : public visa_link_t {
public:
    static constexpr uint32_t DEVICE_CORE_PROGRAM = 0x0607AF;
    static constexpr int DEFAULT_PORTMAP_PORT = 111;

    ~visa_vxi11_link_t() override;

    tarvex_visa::ViStatus open(const std::string& host, const std::string& device, uint32_t timeout_ms);
    tarvex_visa::ViStatus write(const uint8_t* data, uint32_t count, uint32_t& written) override;
    tarvex_visa::ViStatus read(uint8_t* buffer, uint32_t count, uint32_t& got) override;
    uint32_t max_recv_size() const { return m_maxRecvSize; }

    // The portmapper's port: 111, or what TARVEX_VXI11_PORTMAP_PORT says (tests without root).
    static int portmap_port();
    // The status for a VXI-11 device error code.
    static tarvex_visa::ViStatus status_of_device_error(long error);

private:
    tarvex_visa::ViStatus _core_port(const std::string& host, uint32_t timeout_ms, int& port);
    tarvex_visa::ViStatus _call(unsigned long procedure, void* encode, void* args, void* decode, void* result);
    tarvex_visa::ViStatus _write_piece(const uint8_t* data, uint32_t count, bool last, uint32_t& accepted);
    void _close();

    __rpc_client* m_client = nullptr;
    long m_link = 0;
    bool m_linked = false;
    uint32_t m_maxRecvSize = 1024;
};
