// tarvex-fake-instrument: the project's own stand-in for a signal generator, for tests and
// the benchmark. Listens on 127.0.0.1 only: a portmapper, a VXI-11 core channel and a raw
// socket. Answers "*IDN?", takes "IQDA " + payload and reports what arrived on standard
// output as "download link=<vxi11|socket> bytes=<payload bytes> crc=<crc32 hex>".
//
// Options: --portmap-port P (111), --core-port P (0: any), --socket-port P (0: any),
// --max-recv N (1048576), --partial (take half of each write), --stall (never answer a
// write), --drop-after N (vanish after N bytes), --idn TEXT.

#include <netinet/in.h>
#include <rpc/rpc.h>
#include <rpc/pmap_prot.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "crc32.h"
#include "vxi11.h"

namespace {

struct options_t {
    int portmap_port = 111;
    int core_port = 0;
    int socket_port = 0;
    unsigned long max_recv = 1 << 20;
    bool partial = false;
    bool stall = false;
    long long drop_after = -1;
    std::string idn = "Tarvex Labs,FAKE-SG1,0001,1.0";
};

// XDR routines have older prototypes than xdrproc_t: convert through a plain function pointer.
template <typename F>
xdrproc_t xdr_fn(F f)
{
    return reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(f));
}

options_t g_options;
int g_core_port = 0;
std::mutex g_print;
long long g_received = 0;     // all bytes taken by writes, for --drop-after
std::vector<uint8_t> g_message;  // the VXI-11 message being written
std::string g_answer;          // what the next device_read returns

void report(const char* link, const std::vector<uint8_t>& message)
{
    const size_t n = message.size() - 5;
    const uint32_t crc = crc32_update(0, message.data() + 5, n);
    std::lock_guard<std::mutex> lock(g_print);
    std::printf("download link=%s bytes=%zu crc=%08x\n", link, n, crc);
    std::fflush(stdout);
}

// A whole message: answer the identification query, report a download.
void take_message(const char* link, const std::vector<uint8_t>& message, std::string& answer)
{
    if (message.size() >= 5 && std::memcmp(message.data(), "*IDN?", 5) == 0)
        answer = g_options.idn + "\n";
    else if (message.size() >= 5 && std::memcmp(message.data(), "IQDA ", 5) == 0)
        report(link, message);
}

int listen_on(int port, int& bound)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from outside this machine
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) {
        std::perror("fake instrument: bind");
        std::exit(2);
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
    return fd;
}

void portmap_dispatch(svc_req* req, SVCXPRT* xprt)
{
    if (req->rq_proc == PMAPPROC_NULL) {
        svc_sendreply(xprt, xdr_fn(xdr_void), nullptr);
        return;
    }
    if (req->rq_proc != PMAPPROC_GETPORT) {
        svcerr_noproc(xprt);
        return;
    }
    pmap asked{};
    if (!svc_getargs(xprt, xdr_fn(xdr_pmap), reinterpret_cast<caddr_t>(&asked))) {
        svcerr_decode(xprt);
        return;
    }
    u_long port = asked.pm_prog == DEVICE_CORE && asked.pm_vers == DEVICE_CORE_VERSION ? g_core_port : 0;
    svc_sendreply(xprt, xdr_fn(xdr_u_long), reinterpret_cast<caddr_t>(&port));
}

void serve_create_link(SVCXPRT* xprt)
{
    Create_LinkParms parms{};
    if (!svc_getargs(xprt, xdr_fn(xdr_Create_LinkParms), reinterpret_cast<caddr_t>(&parms))) {
        svcerr_decode(xprt);
        return;
    }
    Create_LinkResp resp{};
    resp.error = std::strncmp(parms.device, "inst", 4) == 0 ? 0 : 3;  // 3: device not accessible
    resp.lid = 1;
    resp.maxRecvSize = g_options.max_recv;
    svc_sendreply(xprt, xdr_fn(xdr_Create_LinkResp), reinterpret_cast<caddr_t>(&resp));
    svc_freeargs(xprt, xdr_fn(xdr_Create_LinkParms), reinterpret_cast<caddr_t>(&parms));
    g_message.clear();
}

void serve_device_write(SVCXPRT* xprt)
{
    Device_WriteParms parms{};
    if (!svc_getargs(xprt, xdr_fn(xdr_Device_WriteParms), reinterpret_cast<caddr_t>(&parms))) {
        svcerr_decode(xprt);
        return;
    }
    const u_int n = parms.data.data_len;
    Device_WriteResp resp{};
    if (n > g_options.max_recv) {
        resp.error = 5;  // parameter error: more than announced
    } else if (!g_options.stall) {
        const u_int taken = g_options.partial && n > 1 ? n / 2 : n;
        const auto* bytes = reinterpret_cast<const uint8_t*>(parms.data.data_val);
        g_message.insert(g_message.end(), bytes, bytes + taken);
        g_received += taken;
        if (g_options.drop_after >= 0 && g_received >= g_options.drop_after)
            std::_Exit(3);  // the instrument vanishes mid-write
        resp.size = taken;
        if ((parms.flags & 8) != 0 && taken == n) {  // END: the message is complete
            take_message("vxi11", g_message, g_answer);
            g_message.clear();
        }
    }
    if (!g_options.stall)
        svc_sendreply(xprt, xdr_fn(xdr_Device_WriteResp), reinterpret_cast<caddr_t>(&resp));
    svc_freeargs(xprt, xdr_fn(xdr_Device_WriteParms), reinterpret_cast<caddr_t>(&parms));
}

void serve_device_read(SVCXPRT* xprt)
{
    Device_ReadParms parms{};
    if (!svc_getargs(xprt, xdr_fn(xdr_Device_ReadParms), reinterpret_cast<caddr_t>(&parms))) {
        svcerr_decode(xprt);
        return;
    }
    Device_ReadResp resp{};
    std::string piece;
    if (g_answer.empty()) {
        resp.error = 15;  // nothing to say: an I/O timeout
    } else {
        piece = g_answer.substr(0, parms.requestSize);
        g_answer.erase(0, piece.size());
        resp.reason = g_answer.empty() ? 4 : 1;  // END, or the requested count
    }
    resp.data.data_len = static_cast<u_int>(piece.size());
    resp.data.data_val = piece.data();
    svc_sendreply(xprt, xdr_fn(xdr_Device_ReadResp), reinterpret_cast<caddr_t>(&resp));
}

void core_dispatch(svc_req* req, SVCXPRT* xprt)
{
    switch (req->rq_proc) {
    case 0: svc_sendreply(xprt, xdr_fn(xdr_void), nullptr); break;
    case create_link: serve_create_link(xprt); break;
    case device_write: serve_device_write(xprt); break;
    case device_read: serve_device_read(xprt); break;
    case destroy_link: {
        Device_Link lid = 0;
        svc_getargs(xprt, xdr_fn(xdr_Device_Link), reinterpret_cast<caddr_t>(&lid));
        Device_Error resp{0};
        svc_sendreply(xprt, xdr_fn(xdr_Device_Error), reinterpret_cast<caddr_t>(&resp));
        break;
    }
    default: svcerr_noproc(xprt);
    }
}

// The raw socket: "*IDN?" is answered at once; a download is reported when the sender
// closes the connection or pauses for 300 ms (a socket has no end-of-message mark).
void serve_socket(int listener)
{
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        timeval pause{0, 300000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &pause, sizeof pause);
        std::vector<uint8_t> message;
        for (;;) {
            uint8_t buf[65536];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                message.insert(message.end(), buf, buf + n);
                if (message.size() == 5 && std::memcmp(message.data(), "*IDN?", 5) == 0) {
                    std::string answer;
                    take_message("socket", message, answer);
                    send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                    message.clear();
                }
                continue;
            }
            if (!message.empty()) {
                std::string unused;
                take_message("socket", message, unused);
                message.clear();
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                break;
        }
        close(fd);
    }
}

void parse(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "0";
        if (a == "--portmap-port") g_options.portmap_port = std::atoi(next), ++i;
        else if (a == "--core-port") g_options.core_port = std::atoi(next), ++i;
        else if (a == "--socket-port") g_options.socket_port = std::atoi(next), ++i;
        else if (a == "--max-recv") g_options.max_recv = std::strtoul(next, nullptr, 10), ++i;
        else if (a == "--drop-after") g_options.drop_after = std::atoll(next), ++i;
        else if (a == "--idn") g_options.idn = next, ++i;
        else if (a == "--partial") g_options.partial = true;
        else if (a == "--stall") g_options.stall = true;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    parse(argc, argv);
    int pmap_port = 0, socket_port = 0;
    const int pmap_fd = listen_on(g_options.portmap_port, pmap_port);
    const int core_fd = listen_on(g_options.core_port, g_core_port);
    const int socket_fd = listen_on(g_options.socket_port, socket_port);
    SVCXPRT* pmap_xprt = svc_vc_create(pmap_fd, 0, 0);
    SVCXPRT* core_xprt = svc_vc_create(core_fd, 0, 1 << 22);
    // Protocol 0: served here only, nothing is registered with a system portmapper.
    if (!svc_register(pmap_xprt, PMAPPROG, PMAPVERS, portmap_dispatch, 0) ||
        !svc_register(core_xprt, DEVICE_CORE, DEVICE_CORE_VERSION, core_dispatch, 0)) {
        std::fprintf(stderr, "fake instrument: cannot register the services\n");
        return 2;
    }
    std::thread(serve_socket, socket_fd).detach();
    {
        std::lock_guard<std::mutex> lock(g_print);
        std::printf("ready portmap=%d core=%d socket=%d\n", pmap_port, g_core_port, socket_port);
        std::fflush(stdout);
    }
    svc_run();
    return 0;
}
