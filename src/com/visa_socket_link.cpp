#include "visa_socket_link.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "visa_deadline.h"
#include "visa_tcp.h"

using namespace tarvex_visa;

namespace {

constexpr uint32_t PIECE = 1 << 20;          // progress is reported per mebibyte sent
constexpr size_t MOST_DROPPED = 16u << 20;   // a peer that streams for ever is not drained for ever

}  // namespace

visa_socket_link_t::~visa_socket_link_t()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ViStatus visa_socket_link_t::open(const std::string& host, int port, uint32_t timeout_ms)
{
    m_fd = visa_tcp_t::connect(host, port, visa_deadline_t(timeout_ms));
    if (m_fd >= 0)
        return VI_SUCCESS;
    return visa_tcp_t::failure_status(VI_ERROR_RSRC_NFOUND);
}

ViStatus visa_socket_link_t::_drop_unread()
{
    m_pending.clear();
    uint8_t chunk[4096];
    for (size_t dropped = 0; dropped < MOST_DROPPED;) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            dropped += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return VI_ERROR_CONN_LOST;
        return VI_SUCCESS;
    }
    return VI_ERROR_IO;  // still streaming: this instrument is not answering commands
}

ViStatus visa_socket_link_t::write(const uint8_t* data, uint32_t count, uint32_t& written)
{
    written = 0;
    const ViStatus status = _drop_unread();
    if (status != VI_SUCCESS)
        return status;
    const visa_deadline_t deadline(m_timeoutMs);  // for the whole message
    while (written < count) {
        const uint32_t n = std::min(PIECE, count - written);
        if (!visa_tcp_t::send_all(m_fd, data + written, n, deadline))
            return visa_tcp_t::failure_status(VI_ERROR_CONN_LOST);
        written += n;
        _report(written, count);
    }
    return VI_SUCCESS;
}

ViStatus visa_socket_link_t::read(uint8_t* buffer, uint32_t count, uint32_t& got)
{
    got = 0;
    const visa_deadline_t deadline(m_timeoutMs);  // for this piece, however the bytes drip in
    // Fill the pending bytes until they hold a line feed or enough for this piece.
    auto line_end = [this] { return std::find(m_pending.begin(), m_pending.end(), uint8_t('\n')); };
    while (line_end() == m_pending.end() && m_pending.size() < count) {
        uint8_t chunk[4096];
        const ssize_t n = visa_tcp_t::receive(m_fd, chunk, sizeof chunk, deadline);
        if (n < 0)
            return visa_tcp_t::failure_status(VI_ERROR_CONN_LOST);
        if (n == 0)
            return VI_ERROR_CONN_LOST;
        m_pending.insert(m_pending.end(), chunk, chunk + n);
    }
    const auto end = line_end();
    const bool whole = end != m_pending.end() && static_cast<uint32_t>(end - m_pending.begin()) < count;
    const size_t take = whole ? static_cast<size_t>(end - m_pending.begin()) + 1 : count;
    std::copy(m_pending.begin(), m_pending.begin() + static_cast<long>(take), buffer);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(take));
    got = static_cast<uint32_t>(take);
    // A socket has no end-of-message signal: the line feed is the end of the answer.
    return whole ? VI_SUCCESS : VI_SUCCESS_MAX_CNT;
}

ViStatus visa_socket_link_t::clear()
{
    return _drop_unread();
}

ViStatus visa_socket_link_t::read_stb(uint16_t& stb)
{
    stb = 0;
    static const uint8_t query[] = {'*', 'S', 'T', 'B', '?', '\n'};
    uint32_t written = 0;
    ViStatus status = write(query, sizeof query, written);
    // One line is the answer; one that fills the buffer is no status byte.
    uint8_t line[64];
    uint32_t got = 0;
    if (status == VI_SUCCESS)
        status = read(line, sizeof line, got);
    if (status == VI_SUCCESS_MAX_CNT)
        return VI_ERROR_RAW_RD_PROT_VIOL;
    if (status != VI_SUCCESS)
        return status;
    const std::string answer(reinterpret_cast<const char*>(line), got);
    // "+16" or "16": a number from 0 to 255 and nothing else.
    const size_t at = answer.find_first_not_of(" +");
    const size_t end = answer.find_first_not_of("0123456789", at);
    if (at == std::string::npos || end == at || end - at > 3 ||
        answer.find_first_not_of(" \r\n", end) != std::string::npos)
        return VI_ERROR_RAW_RD_PROT_VIOL;
    const unsigned value = static_cast<unsigned>(std::stoul(answer.substr(at, end - at)));
    if (value > 255)
        return VI_ERROR_RAW_RD_PROT_VIOL;
    stb = static_cast<uint16_t>(value);
    return VI_SUCCESS;
}
