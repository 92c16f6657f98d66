#pragma once
// A VXI-11 instrument (TCPIP::host[::device]::INSTR): the portmapper names the core
// channel's port, create_link opens the device, device_write carries a message in pieces
// of the instrument's maxRecvSize with END on the last, device_read returns the answer.
// Opening as a whole, a whole write and each read end by their deadlines.

#include <memory>
#include <string>

#include "visa_link.h"

class visa_deadline_t;
class visa_rpc_client_t;
class visa_xdr_t;

class visa_vxi11_link_t : public visa_link_t {
public:
    static constexpr uint32_t DEVICE_CORE_PROGRAM = 0x0607AF;
    static constexpr int DEFAULT_PORTMAP_PORT = 111;

    visa_vxi11_link_t();
    ~visa_vxi11_link_t() override;

    tarvex_visa::ViStatus open(const std::string& host, const std::string& device, uint32_t timeout_ms);
    tarvex_visa::ViStatus write(const uint8_t* data, uint32_t count, uint32_t& written) override;
    tarvex_visa::ViStatus read(uint8_t* buffer, uint32_t count, uint32_t& got) override;
    tarvex_visa::ViStatus clear() override;
    tarvex_visa::ViStatus read_stb(uint16_t& stb) override;
    uint32_t max_recv_size() const { return m_maxRecvSize; }

    // The portmapper's port: 111, or what TARVEX_VXI11_PORTMAP_PORT says (tests without root).
    static int portmap_port();
    // The status for a VXI-11 device error code.
    static tarvex_visa::ViStatus status_of_device_error(long error);

private:
    tarvex_visa::ViStatus _core_port(const std::string& host, const visa_deadline_t& deadline, int& port);
    tarvex_visa::ViStatus _call(uint32_t procedure, const visa_xdr_t& args, visa_xdr_t& results,
                                uint32_t max_results, const visa_deadline_t& deadline);
    tarvex_visa::ViStatus _write_piece(const uint8_t* data, uint32_t count, bool last,
                                       const visa_deadline_t& deadline, uint32_t& accepted);
    // device_clear and device_readstb: both take the link's generic parameters.
    tarvex_visa::ViStatus _generic(uint32_t procedure, visa_xdr_t& results);
    void _close();

    std::unique_ptr<visa_rpc_client_t> m_rpc;
    int32_t m_link = 0;
    bool m_linked = false;
    uint32_t m_maxRecvSize = 1024;
};
