#include "visa_vxi11_link.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <rpc/rpc.h>
#include <rpc/pmap_prot.h>
#include <sys/socket.h>
#include <unistd.h>

#include "visa_tcp.h"
#include "vxi11.h"

using namespace tarvex_visa;

namespace {

constexpr long FLAG_END = 8;
constexpr long REASON_END = 4;
constexpr long REASON_CHR = 2;
constexpr uint32_t RPC_MARGIN_MS = 500;  // the RPC may take a little longer than the device

timeval to_timeval(uint32_t ms)
{
    return {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
}

// An RPC client on an already connected socket (so that connecting keeps its timeout).
CLIENT* client_on(int fd, rpcprog_t program, rpcvers_t version)
{
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len);
    netbuf address{len, len, &peer};
    CLIENT* client = clnt_vc_create(fd, &address, program, version, 0, 0);
    if (client == nullptr) {
        ::close(fd);
        return nullptr;
    }
    clnt_control(client, CLSET_FD_CLOSE, nullptr);  // the client closes the socket
    return client;
}

}  // namespace

visa_vxi11_link_t::~visa_vxi11_link_t()
{
    _close();
}

int visa_vxi11_link_t::portmap_port()
{
    const char* text = std::getenv("TARVEX_VXI11_PORTMAP_PORT");
    const int port = text != nullptr ? std::atoi(text) : 0;
    return port > 0 && port < 65536 ? port : DEFAULT_PORTMAP_PORT;
}

ViStatus visa_vxi11_link_t::status_of_device_error(long error)
{
    switch (error) {
    case 0: return VI_SUCCESS;
    case 3: return VI_ERROR_RSRC_NFOUND;  // device not accessible
    case 4: return VI_ERROR_CONN_LOST;    // invalid link identifier
    case 15: return VI_ERROR_TMO;         // I/O timeout
    case 17: return VI_ERROR_IO;          // I/O error
    case 23: return VI_ERROR_IO;          // aborted
    default: return VI_ERROR_IO;
    }
}

ViStatus visa_vxi11_link_t::_core_port(const std::string& host, uint32_t timeout_ms, int& port)
{
    const int fd = visa_tcp_t::connect(host, portmap_port(), timeout_ms);
    if (fd < 0)
        return errno == ETIMEDOUT ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND;
    CLIENT* mapper = client_on(fd, PMAPPROG, PMAPVERS);
    if (mapper == nullptr)
        return VI_ERROR_RSRC_NFOUND;
    pmap mapping{DEVICE_CORE_PROGRAM, 1, IPPROTO_TCP, 0};
    u_long found = 0;
    const clnt_stat rc = clnt_call(mapper, PMAPPROC_GETPORT, reinterpret_cast<xdrproc_t>(xdr_pmap),
                                   reinterpret_cast<caddr_t>(&mapping), reinterpret_cast<xdrproc_t>(xdr_u_long),
                                   reinterpret_cast<caddr_t>(&found), to_timeval(timeout_ms));
    clnt_destroy(mapper);
    if (rc != RPC_SUCCESS)
        return rc == RPC_TIMEDOUT ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND;
    if (found == 0 || found > 65535)
        return VI_ERROR_RSRC_NFOUND;  // no VXI-11 service there
    port = static_cast<int>(found);
    return VI_SUCCESS;
}

ViStatus visa_vxi11_link_t::open(const std::string& host, const std::string& device, uint32_t timeout_ms)
{
    int port = 0;
    ViStatus status = _core_port(host, timeout_ms, port);
    if (status != VI_SUCCESS)
        return status;
    const int fd = visa_tcp_t::connect(host, port, timeout_ms);
    if (fd < 0)
        return errno == ETIMEDOUT ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND;
    m_client = client_on(fd, DEVICE_CORE_PROGRAM, 1);
    if (m_client == nullptr)
        return VI_ERROR_RSRC_NFOUND;
    std::string name = device;
    Create_LinkParms parms{static_cast<long>(getpid() & 0x7fffffff), 0, 0, name.data()};
    Create_LinkResp resp{};
    m_timeoutMs = timeout_ms;
    status = _call(create_link, reinterpret_cast<void*>(xdr_Create_LinkParms), &parms,
                   reinterpret_cast<void*>(xdr_Create_LinkResp), &resp);
    m_timeoutMs = 2000;
    if (status == VI_SUCCESS)
        status = status_of_device_error(resp.error);
    if (status != VI_SUCCESS) {
        _close();
        return status;
    }
    m_link = resp.lid;
    m_linked = true;
    // VXI-11 guarantees at least 1024 bytes per write.
    m_maxRecvSize = std::max<uint32_t>(static_cast<uint32_t>(resp.maxRecvSize), 1024);
    return VI_SUCCESS;
}

ViStatus visa_vxi11_link_t::_call(unsigned long procedure, void* encode, void* args, void* decode, void* result)
{
    if (m_client == nullptr)
        return VI_ERROR_CONN_LOST;
    const clnt_stat rc = clnt_call(m_client, procedure, reinterpret_cast<xdrproc_t>(encode),
                                   reinterpret_cast<caddr_t>(args), reinterpret_cast<xdrproc_t>(decode),
                                   reinterpret_cast<caddr_t>(result), to_timeval(m_timeoutMs + RPC_MARGIN_MS));
    if (rc == RPC_SUCCESS)
        return VI_SUCCESS;
    return rc == RPC_TIMEDOUT ? VI_ERROR_TMO : VI_ERROR_CONN_LOST;
}

ViStatus visa_vxi11_link_t::_write_piece(const uint8_t* data, uint32_t count, bool last, uint32_t& accepted)
{
    Device_WriteParms parms{};
    parms.lid = m_link;
    parms.io_timeout = m_timeoutMs;
    parms.lock_timeout = 0;
    parms.flags = last ? FLAG_END : 0;
    parms.data.data_len = count;
    parms.data.data_val = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
    Device_WriteResp resp{};
    ViStatus status = _call(device_write, reinterpret_cast<void*>(xdr_Device_WriteParms), &parms,
                            reinterpret_cast<void*>(xdr_Device_WriteResp), &resp);
    if (status == VI_SUCCESS)
        status = status_of_device_error(resp.error);
    accepted = status == VI_SUCCESS ? std::min<uint32_t>(static_cast<uint32_t>(resp.size), count) : 0;
    return status;
}

ViStatus visa_vxi11_link_t::write(const uint8_t* data, uint32_t count, uint32_t& written)
{
    written = 0;
    if (!m_linked)
        return VI_ERROR_CONN_LOST;
    do {
        const uint32_t piece = std::min(m_maxRecvSize, count - written);
        const bool last = written + piece == count;
        uint32_t accepted = 0;
        const ViStatus status = _write_piece(data + written, piece, last, accepted);
        if (status != VI_SUCCESS)
            return status;
        if (accepted == 0 && piece > 0)
            return VI_ERROR_IO;  // the device takes nothing: it would never finish
        // A device may take only part of a piece; the rest goes again (END still on the last).
        written += accepted;
        _report(written, count);
    } while (written < count);
    return VI_SUCCESS;
}

ViStatus visa_vxi11_link_t::read(uint8_t* buffer, uint32_t count, uint32_t& got)
{
    got = 0;
    if (!m_linked)
        return VI_ERROR_CONN_LOST;
    Device_ReadParms parms{m_link, count, m_timeoutMs, 0, 0, 0};
    Device_ReadResp resp{};
    ViStatus status = _call(device_read, reinterpret_cast<void*>(xdr_Device_ReadParms), &parms,
                            reinterpret_cast<void*>(xdr_Device_ReadResp), &resp);
    if (status == VI_SUCCESS)
        status = status_of_device_error(resp.error);
    if (status == VI_SUCCESS) {
        got = std::min<uint32_t>(resp.data.data_len, count);
        std::memcpy(buffer, resp.data.data_val, got);
        if (resp.reason & REASON_END)
            status = VI_SUCCESS;
        else if (resp.reason & REASON_CHR)
            status = VI_SUCCESS_TERM_CHAR;
        else
            status = VI_SUCCESS_MAX_CNT;
    }
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), reinterpret_cast<char*>(&resp));
    return status;
}

void visa_vxi11_link_t::_close()
{
    if (m_client == nullptr)
        return;
    if (m_linked) {
        Device_Error resp{};
        const uint32_t keep = m_timeoutMs;
        m_timeoutMs = std::min<uint32_t>(keep, 1000);  // a vanished device must not hold the close
        _call(destroy_link, reinterpret_cast<void*>(xdr_Device_Link), &m_link,
              reinterpret_cast<void*>(xdr_Device_Error), &resp);
        m_timeoutMs = keep;
        m_linked = false;
    }
    clnt_destroy(m_client);
    m_client = nullptr;
}
