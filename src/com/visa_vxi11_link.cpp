#include "visa_vxi11_link.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "visa_deadline.h"
#include "visa_rpc_client.h"
#include "visa_tcp.h"
#include "visa_xdr.h"

using namespace tarvex_visa;

namespace {

constexpr uint32_t PORTMAP_PROGRAM = 100000;
constexpr uint32_t PORTMAP_VERSION = 2;
constexpr uint32_t PORTMAP_GETPORT = 3;
constexpr uint32_t IPPROTO_TCP_NUMBER = 6;
constexpr uint32_t CREATE_LINK = 10;
constexpr uint32_t DEVICE_WRITE = 11;
constexpr uint32_t DEVICE_READ = 12;
constexpr uint32_t DEVICE_READSTB = 13;
constexpr uint32_t DEVICE_CLEAR = 15;
constexpr uint32_t DESTROY_LINK = 23;

constexpr int32_t FLAG_END = 8;
constexpr int32_t REASON_END = 4;
constexpr int32_t REASON_CHR = 2;
constexpr int32_t REASON_REQCNT = 1;
constexpr uint32_t RPC_MARGIN_MS = 500;  // the RPC may take a little longer than the device
constexpr uint32_t CLOSE_MS = 1000;      // a vanished device must not hold the close
// Pieces of a write stay this small even when a device announces more: memory and progress
// reports stay bounded.
constexpr uint32_t LARGEST_PIECE = 1u << 20;
constexpr uint32_t SMALL_RESULTS = 64;  // every result but device_read's data fits

}  // namespace

visa_vxi11_link_t::visa_vxi11_link_t() = default;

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
    case 11: return VI_ERROR_RSRC_LOCKED; // device locked by another link
    case 15: return VI_ERROR_TMO;         // I/O timeout
    case 17: return VI_ERROR_IO;          // I/O error
    case 23: return VI_ERROR_ABORT;       // aborted
    default: return VI_ERROR_IO;
    }
}

ViStatus visa_vxi11_link_t::_core_port(const std::string& host, const visa_deadline_t& deadline, int& port)
{
    const int fd = visa_tcp_t::connect(host, portmap_port(), deadline);
    if (fd < 0)
        return visa_tcp_t::failure_status(VI_ERROR_RSRC_NFOUND);
    visa_rpc_client_t mapper(fd);
    visa_xdr_t args;
    for (uint32_t word : {DEVICE_CORE_PROGRAM, 1u, IPPROTO_TCP_NUMBER, 0u})
        args.put_u32(word);
    visa_xdr_t results;
    const ViStatus status =
        mapper.call(PORTMAP_PROGRAM, PORTMAP_VERSION, PORTMAP_GETPORT, args, results, SMALL_RESULTS, deadline);
    if (status != VI_SUCCESS)
        return status == VI_ERROR_TMO ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND;
    uint32_t found = 0;
    if (!results.get_u32(found) || found == 0 || found > 65535)
        return VI_ERROR_RSRC_NFOUND;  // no VXI-11 service there
    port = static_cast<int>(found);
    return VI_SUCCESS;
}

ViStatus visa_vxi11_link_t::open(const std::string& host, const std::string& device, uint32_t timeout_ms)
{
    const visa_deadline_t deadline(timeout_ms);  // for the whole of opening
    int port = 0;
    ViStatus status = _core_port(host, deadline, port);
    if (status != VI_SUCCESS)
        return status;
    const int fd = visa_tcp_t::connect(host, port, deadline);
    if (fd < 0)
        return visa_tcp_t::failure_status(VI_ERROR_RSRC_NFOUND);
    m_rpc = std::make_unique<visa_rpc_client_t>(fd);
    visa_xdr_t args;
    args.put_i32(static_cast<int32_t>(getpid() & 0x7fffffff));  // client id
    args.put_u32(0);                                            // no lock
    args.put_u32(0);                                            // lock timeout
    args.put_string(device);
    visa_xdr_t results;
    status = _call(CREATE_LINK, args, results, SMALL_RESULTS, deadline);
    int32_t error = 0, link = 0;
    uint32_t abort_port = 0, max_recv = 0;
    if (status == VI_SUCCESS && !(results.get_i32(error) && results.get_i32(link) && results.get_u32(abort_port) &&
                                  results.get_u32(max_recv)))
        status = VI_ERROR_RAW_RD_PROT_VIOL;
    if (status == VI_SUCCESS)
        status = status_of_device_error(error);
    if (status != VI_SUCCESS) {
        m_rpc.reset();
        return status;
    }
    m_link = link;
    m_linked = true;
    // Any size the device announces is honoured; 0 would never move a byte.
    m_maxRecvSize = max_recv > 0 ? max_recv : 1024;
    return VI_SUCCESS;
}

ViStatus visa_vxi11_link_t::_call(uint32_t procedure, const visa_xdr_t& args, visa_xdr_t& results,
                                  uint32_t max_results, const visa_deadline_t& deadline)
{
    if (!m_rpc)
        return VI_ERROR_CONN_LOST;
    return m_rpc->call(DEVICE_CORE_PROGRAM, 1, procedure, args, results, max_results, deadline);
}

ViStatus visa_vxi11_link_t::_write_piece(const uint8_t* data, uint32_t count, bool last,
                                         const visa_deadline_t& deadline, uint32_t& accepted)
{
    accepted = 0;
    visa_xdr_t args;
    args.put_i32(m_link);
    args.put_u32(std::max<uint32_t>(deadline.remaining_ms(), RPC_MARGIN_MS + 1) - RPC_MARGIN_MS);  // io timeout
    args.put_u32(0);  // lock timeout
    args.put_i32(last ? FLAG_END : 0);
    args.put_opaque(data, count);
    visa_xdr_t results;
    ViStatus status = _call(DEVICE_WRITE, args, results, SMALL_RESULTS, deadline);
    int32_t error = 0;
    uint32_t size = 0;
    if (status == VI_SUCCESS && !(results.get_i32(error) && results.get_u32(size)))
        status = VI_ERROR_RAW_RD_PROT_VIOL;
    if (status == VI_SUCCESS)
        status = status_of_device_error(error);
    if (status == VI_SUCCESS && size > count)
        status = VI_ERROR_RAW_WR_PROT_VIOL;  // took more than it was given
    if (status == VI_SUCCESS)
        accepted = size;
    return status;
}

ViStatus visa_vxi11_link_t::write(const uint8_t* data, uint32_t count, uint32_t& written)
{
    written = 0;
    if (!m_linked)
        return VI_ERROR_CONN_LOST;
    const visa_deadline_t deadline(m_timeoutMs + RPC_MARGIN_MS);  // for the whole message
    do {
        const uint32_t piece = std::min({m_maxRecvSize, LARGEST_PIECE, count - written});
        const bool last = written + piece == count;
        uint32_t accepted = 0;
        const ViStatus status = _write_piece(data + written, piece, last, deadline, accepted);
        if (status != VI_SUCCESS)
            return status;
        if (accepted == 0 && piece > 0)
            return VI_ERROR_RAW_WR_PROT_VIOL;  // the device takes nothing: it would never finish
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
    const visa_deadline_t deadline(m_timeoutMs + RPC_MARGIN_MS);
    visa_xdr_t args;
    args.put_i32(m_link);
    args.put_u32(count);
    args.put_u32(m_timeoutMs);
    args.put_u32(0);  // lock timeout
    args.put_i32(0);  // flags: no termination character
    args.put_i32(0);  // the termination character itself
    visa_xdr_t results;
    ViStatus status = _call(DEVICE_READ, args, results, SMALL_RESULTS + count, deadline);
    int32_t error = 0, reason = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // More data than was asked for is a broken reply, not something to cut and accept.
    if (status == VI_SUCCESS &&
        !(results.get_i32(error) && results.get_i32(reason) && results.get_opaque(data, length, count)))
        status = VI_ERROR_RAW_RD_PROT_VIOL;
    if (status == VI_SUCCESS)
        status = status_of_device_error(error);
    if (status != VI_SUCCESS)
        return status;
    if (length == 0 && (reason & (REASON_END | REASON_CHR | REASON_REQCNT)) == 0)
        return VI_ERROR_RAW_RD_PROT_VIOL;  // no data and no reason: the read would never progress
    std::memcpy(buffer, data, length);
    got = length;
    if (reason & REASON_END)
        return VI_SUCCESS;
    return reason & REASON_CHR ? VI_SUCCESS_TERM_CHAR : VI_SUCCESS_MAX_CNT;
}

ViStatus visa_vxi11_link_t::_generic(uint32_t procedure, visa_xdr_t& results)
{
    if (!m_linked)
        return VI_ERROR_CONN_LOST;
    visa_xdr_t args;
    args.put_i32(m_link);
    args.put_i32(0);  // flags: no wait for a lock
    args.put_u32(0);  // lock timeout
    args.put_u32(m_timeoutMs);
    ViStatus status = _call(procedure, args, results, SMALL_RESULTS, visa_deadline_t(m_timeoutMs + RPC_MARGIN_MS));
    int32_t error = 0;
    if (status == VI_SUCCESS && !results.get_i32(error))
        status = VI_ERROR_RAW_RD_PROT_VIOL;
    return status == VI_SUCCESS ? status_of_device_error(error) : status;
}

ViStatus visa_vxi11_link_t::clear()
{
    visa_xdr_t results;
    return _generic(DEVICE_CLEAR, results);
}

ViStatus visa_vxi11_link_t::read_stb(uint16_t& stb)
{
    stb = 0;
    visa_xdr_t results;
    ViStatus status = _generic(DEVICE_READSTB, results);
    uint32_t byte = 0;
    if (status == VI_SUCCESS && !results.get_u32(byte))
        status = VI_ERROR_RAW_RD_PROT_VIOL;
    if (status == VI_SUCCESS)
        stb = static_cast<uint16_t>(byte & 0xFF);
    return status;
}

void visa_vxi11_link_t::_close()
{
    if (m_linked && m_rpc) {
        visa_xdr_t args;
        args.put_i32(m_link);
        visa_xdr_t results;
        _call(DESTROY_LINK, args, results, SMALL_RESULTS, visa_deadline_t(std::min(m_timeoutMs, CLOSE_MS)));
    }
    m_linked = false;
    m_rpc.reset();
}
