/*
 * Opens, waits on, writes to and reads from TCP sockets for the instrument links. Sending and
 * receiving sleep in wait(), as does a connect still in progress, so the deadline and both abort
 * flags are checked in one place. Failures travel back as errno, which failure_status() turns into
 * a status. The program-wide flag is atomic and shared, while the cancel flag and the last connect
 * error belong to each thread.
 */
#include "visa_tcp.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_abort{false};
// Borrowed, not owned: the flag must outlive its use here, until cancel_on(nullptr) or another
// flag replaces it.
thread_local const std::atomic<bool>* t_cancel = nullptr;
thread_local int t_connect_error = 0;
constexpr uint32_t SLICE_MS = 100;  // how soon a wait notices an abort

int connect_one(const addrinfo* ai, const visa_deadline_t& deadline)
{
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0)
        return -1;
    // Non-blocking only while connecting, so that connect() returns at once with EINPROGRESS and
    // the deadline governs the handshake.
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc < 0 && errno == EINPROGRESS) {
        if (visa_tcp_t::wait(fd, true, deadline)) {
            int err = 0;
            socklen_t len = sizeof err;
            // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded, for
            // example 0 or ECONNREFUSED.
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            rc = err == 0 ? 0 : -1;
            errno = err;
        }
    }
    if (rc < 0) {
        // close() may change errno, and the caller needs the reason for the failed connect.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    fcntl(fd, F_SETFL, flags);  // blocking again: every wait goes through poll
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

}  // namespace

void visa_tcp_t::abort_all(bool abort)
{
    g_abort = abort;
}

// Reads errno as it stands, so call it right after the failure, before anything else can overwrite
// it.
tarvex_visa::ViStatus visa_tcp_t::failure_status(tarvex_visa::ViStatus otherwise)
{
    return errno == ETIMEDOUT || errno == ECANCELED ? tarvex_visa::VI_ERROR_TMO : otherwise;
}

bool visa_tcp_t::aborted()
{
    return g_abort || (t_cancel != nullptr && t_cancel->load());
}

void visa_tcp_t::cancel_on(const std::atomic<bool>* flag)
{
    t_cancel = flag;
}

int visa_tcp_t::last_connect_error()
{
    return t_connect_error;
}

int visa_tcp_t::connect(const std::string& host, int port, const visa_deadline_t& deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
        errno = t_connect_error = EHOSTUNREACH;
        return -1;
    }
    int fd = -1;
    // Stays if the deadline has passed before the first address is tried; otherwise the last
    // address's error replaces it.
    int error = ETIMEDOUT;
    for (const addrinfo* ai = found; ai != nullptr && fd < 0 && !deadline.expired(); ai = ai->ai_next) {
        fd = connect_one(ai, deadline);
        if (fd < 0)
            error = errno;
    }
    freeaddrinfo(found);
    t_connect_error = fd < 0 ? error : 0;
    errno = fd < 0 ? error : 0;
    return fd;
}

bool visa_tcp_t::wait(int fd, bool for_write, const visa_deadline_t& deadline)
{
    const short events = static_cast<short>(for_write ? POLLOUT : POLLIN);
    for (;;) {
        if (aborted()) {
            errno = ECANCELED;
            return false;
        }
        const uint32_t left = deadline.remaining_ms();
        if (left == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        pollfd p{fd, events, 0};
        // With 250 ms left and no event, the polls last about 100, 100 and 50 ms, with the flags
        // checked before each.
        const int rc = ::poll(&p, 1, static_cast<int>(std::min(left, SLICE_MS)));
        if (rc < 0 && errno != EINTR)
            return false;
        // A hang-up or error counts as ready, so the following send or recv reports what happened.
        if (rc > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

bool visa_tcp_t::send_all(int fd, const uint8_t* data, size_t count, const visa_deadline_t& deadline)
{
    size_t sent = 0;
    while (sent < count) {
        if (!wait(fd, true, deadline))
            return false;
        // The socket is blocking again, so MSG_DONTWAIT keeps a vanished readiness from outlasting
        // the deadline: EAGAIN goes back to wait(). MSG_NOSIGNAL makes a closed connection an
        // error instead of a SIGPIPE.
        const ssize_t n = ::send(fd, data + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

ssize_t visa_tcp_t::receive(int fd, uint8_t* data, size_t count, const visa_deadline_t& deadline)
{
    for (;;) {
        if (!wait(fd, false, deadline))
            return -1;
        const ssize_t n = ::recv(fd, data, count, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return n;
    }
}

bool visa_tcp_t::receive_all(int fd, uint8_t* data, size_t count, const visa_deadline_t& deadline)
{
    size_t got = 0;
    while (got < count) {
        const ssize_t n = receive(fd, data + got, count - got, deadline);
        // One deadline covers all the pieces. A close by the peer before count bytes is a failure,
        // reported as ECONNRESET.
        if (n <= 0) {
            if (n == 0)
                errno = ECONNRESET;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}
