#include "visa_hislip_link.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "visa_deadline.h"
#include "visa_tcp.h"

using namespace tarvex_visa;

namespace {

enum message_t : uint8_t {
    INITIALIZE = 0,
    INITIALIZE_RESPONSE = 1,
    FATAL_ERROR = 2,
    ERROR = 3,
    DATA = 6,
    DATA_END = 7,
    DEVICE_CLEAR_COMPLETE = 8,
    DEVICE_CLEAR_ACKNOWLEDGE = 9,
    INTERRUPTED = 13,
    ASYNC_MAXIMUM_MESSAGE_SIZE = 15,
    ASYNC_MAXIMUM_MESSAGE_SIZE_RESPONSE = 16,
    ASYNC_INITIALIZE = 17,
    ASYNC_INITIALIZE_RESPONSE = 18,
    ASYNC_DEVICE_CLEAR = 19,
    ASYNC_STATUS_QUERY = 21,
    ASYNC_STATUS_RESPONSE = 22,
    ASYNC_DEVICE_CLEAR_ACKNOWLEDGE = 23,
};
constexpr uint32_t FIRST_MESSAGE_ID = 0xffffff00u;
constexpr uint32_t PROTOCOL_1_0 = 0x0100;
constexpr uint32_t VENDOR = ('T' << 8) | 'V';
constexpr uint32_t UNKNOWN_ID = 0xffffffffu;
constexpr uint64_t MOST_TEXT = 4096;  // error texts and control payloads are short
constexpr uint32_t CLOSE_MS = 500;

uint64_t big_endian(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

}  // namespace

visa_hislip_link_t::~visa_hislip_link_t()
{
    _close();
}

void visa_hislip_link_t::_close()
{
    for (int* fd : {&m_sync, &m_async}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

ViStatus visa_hislip_link_t::_broken(ViStatus status)
{
    // A stream that cannot be read on cannot be trusted: the server hears why, both close.
    if (status == VI_ERROR_RAW_RD_PROT_VIOL) {
        const visa_deadline_t soon(CLOSE_MS);
        for (int fd : {m_sync, m_async})
            if (fd >= 0)
                _send(fd, FATAL_ERROR, 1, 0, nullptr, 0, soon);
    }
    _close();
    return status;
}

ViStatus visa_hislip_link_t::_send(int fd, uint8_t type, uint8_t control, uint32_t parameter, const uint8_t* payload,
                                   uint64_t length, const visa_deadline_t& deadline)
{
    uint8_t h[16] = {'H', 'S', type, control};
    for (int i = 0; i < 4; ++i)
        h[4 + i] = static_cast<uint8_t>(parameter >> (24 - 8 * i));
    for (int i = 0; i < 8; ++i)
        h[8 + i] = static_cast<uint8_t>(length >> (56 - 8 * i));
    if (!visa_tcp_t::send_all(fd, h, sizeof h, deadline) ||
        (length > 0 && !visa_tcp_t::send_all(fd, payload, static_cast<size_t>(length), deadline)))
        return visa_tcp_t::failure_status(VI_ERROR_CONN_LOST);
    return VI_SUCCESS;
}

ViStatus visa_hislip_link_t::_receive(int fd, header_t& h, std::vector<uint8_t>& payload, uint64_t most,
                                      const visa_deadline_t& deadline)
{
    uint8_t raw[16];
    if (!visa_tcp_t::receive_all(fd, raw, sizeof raw, deadline))
        return visa_tcp_t::failure_status(VI_ERROR_CONN_LOST);
    if (raw[0] != 'H' || raw[1] != 'S')
        return VI_ERROR_RAW_RD_PROT_VIOL;  // not HiSLIP, or out of step
    h.type = raw[2];
    h.control = raw[3];
    h.parameter = static_cast<uint32_t>(big_endian(raw + 4, 4));
    h.length = big_endian(raw + 8, 8);
    // Checked before anything is sized by it. An error's text may be long: its start is
    // kept and the rest read past (up to a message's size), the stream stays in step.
    const bool error = h.type == FATAL_ERROR || h.type == ERROR;
    if (h.length > most && !(error && h.length <= OWN_MAXIMUM))
        return VI_ERROR_RAW_RD_PROT_VIOL;
    payload.resize(static_cast<size_t>(std::min(h.length, most)));
    if (!payload.empty() && !visa_tcp_t::receive_all(fd, payload.data(), payload.size(), deadline))
        return visa_tcp_t::failure_status(VI_ERROR_CONN_LOST);
    for (uint64_t left = h.length - payload.size(); left > 0;) {
        uint8_t skip[4096];
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, sizeof skip));
        if (!visa_tcp_t::receive_all(fd, skip, n, deadline))
            return visa_tcp_t::failure_status(VI_ERROR_CONN_LOST);
        left -= n;
    }
    if (h.length > payload.size())
        payload.insert(payload.end(), {' ', '.', '.', '.'});  // cut
    return VI_SUCCESS;
}

ViStatus visa_hislip_link_t::_server_error(const header_t& h, const std::vector<uint8_t>& payload)
{
    const std::string text(payload.begin(), payload.end());
    m_peerText = (h.type == FATAL_ERROR ? "HiSLIP fatal error " : "HiSLIP error ") + std::to_string(h.control) +
                 (text.empty() ? std::string() : ": " + text);
    if (h.type == FATAL_ERROR) {
        _close();  // the session is gone
        return VI_ERROR_CONN_LOST;
    }
    return VI_ERROR_IO;
}

ViStatus visa_hislip_link_t::_phase_failed(ViStatus status, const char* phase)
{
    // What the server said stays; otherwise the phase that did not get through.
    if (m_peerText.empty()) {
        if (status == VI_ERROR_TMO)
            m_peerText = std::string("no answer to ") + phase;
        else if (status == VI_ERROR_RAW_RD_PROT_VIOL)
            m_peerText = std::string("the answer to ") + phase + " is not HiSLIP";
        else if (status == VI_ERROR_CONN_LOST)
            m_peerText = std::string("the server closed the connection at ") + phase;
    }
    return _broken(status);
}

ViStatus visa_hislip_link_t::open(const std::string& host, int port, const std::string& sub_address,
                                  uint32_t timeout_ms)
{
    return open_with([&](const visa_deadline_t& d) { return visa_tcp_t::connect(host, port, d); }, sub_address,
                     timeout_ms);
}

ViStatus visa_hislip_link_t::open_with(const connector_t& connect, const std::string& sub_address, uint32_t timeout_ms)
{
    m_peerText.clear();
    const visa_deadline_t deadline(timeout_ms);  // for the whole of opening
    m_sync = connect(deadline);
    if (m_sync < 0)
        return visa_tcp_t::failure_status(VI_ERROR_RSRC_NFOUND);
    ViStatus status = _send(m_sync, INITIALIZE, 0, PROTOCOL_1_0 << 16 | VENDOR,
                            reinterpret_cast<const uint8_t*>(sub_address.data()), sub_address.size(), deadline);
    header_t h;
    std::vector<uint8_t> payload;
    if (status == VI_SUCCESS)
        status = _receive(m_sync, h, payload, MOST_TEXT, deadline);
    if (status == VI_SUCCESS && (h.type == FATAL_ERROR || h.type == ERROR))
        return _broken(_server_error(h, payload) == VI_ERROR_CONN_LOST ? VI_ERROR_RSRC_NFOUND : VI_ERROR_IO);
    // A server of a later protocol (2.0) speaks 1.0 with a 1.0 client: both use the lower one.
    if (status == VI_SUCCESS && h.type != INITIALIZE_RESPONSE)
        status = VI_ERROR_RAW_RD_PROT_VIOL;
    if (status == VI_SUCCESS && (h.parameter >> 24) < 1) {
        m_peerText = "the server speaks HiSLIP " + std::to_string(h.parameter >> 24) + "." +
                     std::to_string((h.parameter >> 16) & 0xff) + ", older than 1.0";
        status = VI_ERROR_RAW_RD_PROT_VIOL;
    }
    if (status != VI_SUCCESS)
        return _phase_failed(status, "Initialize");
    m_version = std::min<uint32_t>(PROTOCOL_1_0, h.parameter >> 16);
    const uint32_t session = h.parameter & 0xffffu;
    m_overlapped = (h.control & 1) != 0;
    m_async = connect(deadline);
    if (m_async < 0)
        return _phase_failed(visa_tcp_t::failure_status(VI_ERROR_RSRC_NFOUND), "the asynchronous channel's connect");
    status = _send(m_async, ASYNC_INITIALIZE, 0, session, nullptr, 0, deadline);
    if (status == VI_SUCCESS)
        status = _receive(m_async, h, payload, MOST_TEXT, deadline);
    if (status == VI_SUCCESS && (h.type == FATAL_ERROR || h.type == ERROR))
        return _broken(_server_error(h, payload));
    if (status == VI_SUCCESS && h.type != ASYNC_INITIALIZE_RESPONSE)
        status = VI_ERROR_RAW_RD_PROT_VIOL;
    if (status != VI_SUCCESS)
        return _phase_failed(status, "AsyncInitialize");
    uint8_t size[8];
    for (int i = 0; i < 8; ++i)
        size[i] = static_cast<uint8_t>(OWN_MAXIMUM >> (56 - 8 * i));
    status = _send(m_async, ASYNC_MAXIMUM_MESSAGE_SIZE, 0, 0, size, sizeof size, deadline);
    if (status == VI_SUCCESS)
        status = _receive(m_async, h, payload, MOST_TEXT, deadline);
    if (status == VI_SUCCESS && (h.type == FATAL_ERROR || h.type == ERROR))
        return _broken(_server_error(h, payload));
    if (status == VI_SUCCESS && (h.type != ASYNC_MAXIMUM_MESSAGE_SIZE_RESPONSE || payload.size() != 8))
        status = VI_ERROR_RAW_RD_PROT_VIOL;
    if (status != VI_SUCCESS)
        return _phase_failed(status, "AsyncMaximumMessageSize");
    m_serverMaximum = big_endian(payload.data(), 8);
    // Room for a command beside the header, or every message would be cut into bytes.
    if (m_serverMaximum < 16 + LEAST_PAYLOAD) {
        m_peerText = "server maximum message size " + std::to_string(m_serverMaximum) + " is unusable";
        return _broken(VI_ERROR_RAW_RD_PROT_VIOL);
    }
    return VI_SUCCESS;
}

ViStatus visa_hislip_link_t::_refusal(const visa_deadline_t& deadline)
{
    uint8_t byte;
    const ssize_t n = m_sync >= 0 ? ::recv(m_sync, &byte, 1, MSG_PEEK | MSG_DONTWAIT) : -1;
    if (n <= 0)
        return VI_SUCCESS;  // nothing said (or the connection's end, which the send reports)
    header_t h;
    std::vector<uint8_t> payload;
    const ViStatus status = _receive(m_sync, h, payload, MOST_TEXT, deadline.at_most(CLOSE_MS));
    if (status != VI_SUCCESS)
        return _broken(status);
    if (h.type == FATAL_ERROR || h.type == ERROR) {
        const ViStatus error = _server_error(h, payload);
        return h.type == FATAL_ERROR ? _broken(error) : error;
    }
    // A quick server may already answer the query just written: the reply is kept for the
    // read (which drops it there if it answers an older query).
    if (h.type == DATA || h.type == DATA_END || h.type == INTERRUPTED) {
        if (m_early.size() >= 4)
            m_early.pop_front();  // a server that talks through a long write is not kept whole
        m_early.push_back({h, std::move(payload)});
    }
    return VI_SUCCESS;
}

bool visa_hislip_link_t::_async_alive() const
{
    if (m_async < 0)
        return false;
    uint8_t byte;
    const ssize_t n = ::recv(m_async, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

ViStatus visa_hislip_link_t::write(const uint8_t* data, uint32_t count, uint32_t& written)
{
    written = 0;
    if (m_sync < 0)
        return VI_ERROR_CONN_LOST;  // the session has ended; its reason stays told
    m_peerText.clear();
    if (!_async_alive()) {
        m_peerText = "the instrument closed the HiSLIP asynchronous channel";
        return _broken(VI_ERROR_CONN_LOST);
    }
    // A new message: what is left of an older reply no longer answers anything.
    m_early.clear();
    m_reply.clear();
    m_replyAt = 0;
    m_replyEnded = false;
    const visa_deadline_t deadline(m_timeoutMs);  // for the whole message
    // Header and payload together within the server's limit: right whichever way it counts.
    const uint64_t piece_most = std::min<uint64_t>(m_serverMaximum - 16, OWN_MAXIMUM);
    do {
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(piece_most, count - written));
        const bool last = written + piece == count;
        const uint8_t control = m_rmtDelivered ? 1 : 0;
        const ViStatus status =
            _send(m_sync, last ? DATA_END : DATA, control, m_messageId, data + written, piece, deadline);
        // The server's refusal (Error, FatalError) may already be waiting: its words, not a
        // lost connection or a later timeout, are the reason.
        const ViStatus refused = _refusal(deadline);
        if (refused != VI_SUCCESS)
            return refused;
        if (status != VI_SUCCESS)
            return _broken(status);
        m_rmtDelivered = false;
        m_lastSent = m_messageId;
        m_messageId += 2;
        written += piece;
        _report(written, count);
    } while (written < count);
    return VI_SUCCESS;
}

ViStatus visa_hislip_link_t::read(uint8_t* buffer, uint32_t count, uint32_t& got)
{
    got = 0;
    if (m_sync < 0)
        return VI_ERROR_CONN_LOST;
    const visa_deadline_t deadline(m_timeoutMs);
    while (m_replyAt == m_reply.size() && !m_replyEnded) {
        m_reply.clear();
        m_replyAt = 0;
        header_t h;
        std::vector<uint8_t> payload;
        ViStatus status = VI_SUCCESS;
        if (!m_early.empty()) {
            h = m_early.front().first;
            payload = std::move(m_early.front().second);
            m_early.pop_front();
        } else {
            status = _receive(m_sync, h, payload, OWN_MAXIMUM, deadline);
        }
        if (status == VI_ERROR_RAW_RD_PROT_VIOL || status == VI_ERROR_CONN_LOST)
            return _broken(status);
        if (status != VI_SUCCESS)
            return status;
        if (h.type == FATAL_ERROR || h.type == ERROR)
            return _server_error(h, payload);
        if (h.type == INTERRUPTED)
            continue;  // the reply it stood for was dropped by the server
        if (h.type != DATA && h.type != DATA_END)
            continue;  // nothing a read waits for (its payload is read and gone)
        // Synchronized: a reply to an older query carries another id and is not this answer.
        const bool ours = m_overlapped || h.parameter == m_lastSent || (h.type == DATA && h.parameter == UNKNOWN_ID);
        if (!ours)
            continue;
        m_reply = std::move(payload);
        m_replyEnded = h.type == DATA_END;
    }
    const size_t take = std::min<size_t>(count, m_reply.size() - m_replyAt);
    std::memcpy(buffer, m_reply.data() + m_replyAt, take);
    m_replyAt += take;
    got = static_cast<uint32_t>(take);
    if (m_replyAt == m_reply.size() && m_replyEnded) {
        m_reply.clear();
        m_replyAt = 0;
        m_replyEnded = false;
        m_rmtDelivered = true;  // the next message says the reply arrived
        return VI_SUCCESS;
    }
    return VI_SUCCESS_MAX_CNT;
}

ViStatus visa_hislip_link_t::_await(int fd, uint8_t type, header_t& h, const visa_deadline_t& deadline)
{
    // Other messages may come first (a service request, a reply the clear makes stale):
    // they are read past, only an error ends the wait.
    for (;;) {
        std::vector<uint8_t> payload;
        const ViStatus status = _receive(fd, h, payload, OWN_MAXIMUM, deadline);
        if (status != VI_SUCCESS)
            return _broken(status);  // out of step with the server: the session cannot go on
        if (h.type == FATAL_ERROR)
            return _broken(_server_error(h, payload));
        if (h.type == ERROR)
            return _server_error(h, payload);
        if (h.type == type)
            return VI_SUCCESS;
    }
}

ViStatus visa_hislip_link_t::clear()
{
    if (m_sync < 0 || m_async < 0)
        return VI_ERROR_CONN_LOST;
    m_peerText.clear();
    const visa_deadline_t deadline(m_timeoutMs);
    header_t h;
    ViStatus status = _send(m_async, ASYNC_DEVICE_CLEAR, 0, 0, nullptr, 0, deadline);
    if (status == VI_SUCCESS)
        status = _await(m_async, ASYNC_DEVICE_CLEAR_ACKNOWLEDGE, h, deadline);
    // The features the server prefers are taken as they are (the mode among them).
    if (status == VI_SUCCESS)
        status = _send(m_sync, DEVICE_CLEAR_COMPLETE, h.control, 0, nullptr, 0, deadline);
    if (status == VI_SUCCESS)
        status = _await(m_sync, DEVICE_CLEAR_ACKNOWLEDGE, h, deadline);
    if (status != VI_SUCCESS)
        return m_sync < 0 ? status : _broken(status);
    m_overlapped = (h.control & 1) != 0;
    m_messageId = FIRST_MESSAGE_ID;
    m_lastSent = FIRST_MESSAGE_ID - 2;
    m_rmtDelivered = false;
    m_early.clear();
    m_reply.clear();
    m_replyAt = 0;
    m_replyEnded = false;
    return VI_SUCCESS;
}

ViStatus visa_hislip_link_t::read_stb(uint16_t& stb)
{
    stb = 0;
    if (m_sync < 0 || m_async < 0)
        return VI_ERROR_CONN_LOST;
    m_peerText.clear();
    const visa_deadline_t deadline(m_timeoutMs);
    header_t h;
    ViStatus status = _send(m_async, ASYNC_STATUS_QUERY, m_rmtDelivered ? 1 : 0, m_lastSent, nullptr, 0, deadline);
    if (status != VI_SUCCESS)
        return _broken(status);
    m_rmtDelivered = false;  // said once
    status = _await(m_async, ASYNC_STATUS_RESPONSE, h, deadline);
    if (status == VI_SUCCESS)
        stb = h.control;
    return status;
}
