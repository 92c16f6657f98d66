// tarvex-fake-instrument: the project's own stand-in for a signal generator, for tests and
// the benchmark. Listens on 127.0.0.1 only: a portmapper, a VXI-11 core channel and a raw
// socket. As strict as a real instrument: on the socket a command runs only at its line
// feed, and binary data must come as a definite-length block ("IQDA #<n><length><bytes>");
// anything else lands in the error queue. Answers "*IDN?", "*OPC?" and "SYST:ERR?"; takes
// "IQDA " + payload (VXI-11: the message up to END) and reports what arrived on standard
// output as "download link=<vxi11|socket> bytes=<payload bytes> crc=<crc32 hex>".
// Its command set beyond that, each command reported as "command <text>" in the order it ran:
// "*CLS" (empties the error queue), "*RST", "*STB?", "MMEM:DATA \"<name>\",<block>" (stores a
// named waveform, reported as a download with " name=<name>"), "WAV:SEL \"<name>\"" (a name
// not stored is error -224), "OUTP ON", "OUTP OFF". Device clear (VXI-11 device_clear, HiSLIP
// AsyncDeviceClear and DeviceClearComplete) is reported as "device clear", a status byte read
// (device_readstb, AsyncStatusQuery) as "status byte".
//
// Options: --portmap-port P (111), --core-port P (0: any), --socket-port P (0: any),
// --max-recv N (1048576), --partial (take half of each write), --stall (never answer a
// write), --drop-after N (vanish after N bytes), --idn TEXT, --store-ms N (storing a
// waveform takes N ms: the last piece of it, or "*OPC?" on the socket, is answered then),
// --error TEXT (each download leaves TEXT, such as -222,"Data out of range", in the queue),
// --query-ms N (every "*OPC?" and "SYST:ERR?" is answered N ms late, on every link),
// --hislip-port P (0: any), --hislip-max N (the largest HiSLIP message it takes, header
// counted; 1048576), --hislip-error (a download is answered with HiSLIP Error 128),
// --hislip-fatal (Initialize is answered with FatalError 4), --hislip-fatal-mid-write (the
// first Data piece of a download is answered with FatalError 6 and the session closed),
// --hislip-drop-async (the
// asynchronous channel closes once the session is up), --answer-broadcast (answers a
// portmapper query on UDP at any address of the portmapper port: for tests inside their own
// network namespace only, where loopback is the only interface).

#include "../test_socket.h"
#include <netinet/in.h>
#include <rpc/rpc.h>
#include <rpc/pmap_prot.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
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
    int store_ms = 0;
    int query_ms = 0;
    std::string error;
    int hislip_port = 0;
    unsigned long long hislip_max = 1 << 20;
    bool hislip_error = false;
    bool hislip_fatal = false;
    bool hislip_fatal_mid_write = false;
    bool hislip_drop_async = false;
    bool answer_broadcast = false;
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
std::deque<std::string> g_errors;  // the error queue, shared by both links as one instrument has one
std::vector<std::string> g_stored;  // names of the waveforms stored by MMEM:DATA

void say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_print);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void report(const char* link, const std::vector<uint8_t>& message, const std::string& name = "")
{
    const size_t n = message.size() - 5;
    const uint32_t crc = crc32_update(0, message.data() + 5, n);
    std::lock_guard<std::mutex> lock(g_print);
    std::printf("download link=%s bytes=%zu crc=%08x%s\n", link, n, crc, name.empty() ? "" : (" name=" + name).c_str());
    std::fflush(stdout);
}

void push_error(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_print);
    if (g_errors.size() < 32)
        g_errors.push_back(text);
}

std::string pop_error()
{
    std::lock_guard<std::mutex> lock(g_print);
    if (g_errors.empty())
        return "0,\"No error\"";
    std::string e = g_errors.front();
    g_errors.pop_front();
    return e;
}

// A waveform has arrived whole (message: "IQDA " + payload).
void take_download(const char* link, const std::vector<uint8_t>& message, const std::string& name = "")
{
    report(link, message, name);
    if (!g_options.error.empty())
        push_error(g_options.error);
}

// "MMEM:DATA \"name\",": the header of a named waveform's block, its length (0: none).
size_t named_header(const uint8_t* in, size_t size, std::string& name)
{
    static const char head[] = "MMEM:DATA \"";
    const size_t h = sizeof head - 1;
    if (size < h || std::memcmp(in, head, h) != 0)
        return 0;
    for (size_t i = h; i + 1 < size && i < h + 80; ++i)
        if (in[i] == '"') {
            if (in[i + 1] != ',')
                return 0;
            name.assign(reinterpret_cast<const char*>(in) + h, i - h);
            return i + 2;
        }
    return 0;
}

// A whole message "MMEM:DATA \"name\",#<n><length><bytes>": stored under its name.
bool take_named(const char* link, const std::vector<uint8_t>& message)
{
    std::string name;
    const size_t at = named_header(message.data(), message.size(), name);
    if (at == 0)
        return false;
    say("command MMEM:DATA \"" + name + "\"," + std::to_string(message.size() - at) + " bytes");
    const size_t digits = at + 1 < message.size() ? message[at + 1] - '0' : 0;
    size_t length = 0;
    bool ok = at + 2 + digits <= message.size() && message[at] == '#' && digits >= 1 && digits <= 9;
    for (size_t i = 0; ok && i < digits; ++i) {
        ok = message[at + 2 + i] >= '0' && message[at + 2 + i] <= '9';
        length = length * 10 + (message[at + 2 + i] - '0');
    }
    ok = ok && message.size() - (at + 2 + digits) == length;
    if (!ok) {
        push_error("-161,\"Invalid block data\"");
        return true;
    }
    std::vector<uint8_t> stored = {'I', 'Q', 'D', 'A', ' '};
    stored.insert(stored.end(), message.begin() + static_cast<long>(at + 2 + digits), message.end());
    take_download(link, stored, name);
    std::lock_guard<std::mutex> lock(g_print);
    g_stored.push_back(name);
    return true;
}

// The status byte: MAV (bit 4) while an answer waits to be read, ESB... (not kept) 0.
uint8_t status_byte()
{
    std::lock_guard<std::mutex> lock(g_print);
    return g_answer.empty() ? 0 : 0x10;
}

void clear_device()
{
    std::lock_guard<std::mutex> lock(g_print);
    g_answer.clear();
    g_message.clear();
    std::printf("device clear\n");
    std::fflush(stdout);
}

// One command (without its line feed); returns its answer, empty for none.
std::string run_command(std::string command)
{
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
        command.pop_back();
    if (command != "*IDN?" && command != "*OPC?" && command != "SYST:ERR?" && !command.empty())
        say("command " + command);
    if (command == "*IDN?")
        return g_options.idn + "\n";
    if (command == "*CLS") {
        std::lock_guard<std::mutex> lock(g_print);
        g_errors.clear();
        return "";
    }
    if (command == "*RST" || command == "OUTP ON" || command == "OUTP OFF")
        return "";
    if (command == "*STB?")
        return "+" + std::to_string(status_byte()) + "\n";
    if (command.compare(0, 9, "WAV:SEL \"") == 0 && command.size() > 10 && command.back() == '"') {
        const std::string name = command.substr(9, command.size() - 10);
        std::lock_guard<std::mutex> lock(g_print);
        if (std::find(g_stored.begin(), g_stored.end(), name) == g_stored.end() && g_errors.size() < 32)
            g_errors.push_back("-224,\"Illegal parameter value\"");
        return "";
    }
    if ((command == "*OPC?" || command == "SYST:ERR?" || command == "SYSTEM:ERROR?") && g_options.query_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_options.query_ms));
    if (command == "*OPC?")
        return "1\n";
    if (command == "SYST:ERR?" || command == "SYSTEM:ERROR?")
        return pop_error() + "\n";
    if (!command.empty())
        push_error("-113,\"Undefined header\"");
    return "";
}

// A whole VXI-11 message (END seen): a download or a command.
void take_message(const char* link, const std::vector<uint8_t>& message, std::string& answer)
{
    if (message.size() >= 5 && std::memcmp(message.data(), "IQDA ", 5) == 0)
        take_download(link, message);
    else if (!take_named(link, message))
        answer = run_command(std::string(message.begin(), message.end()));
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
            if (g_options.store_ms > 0 && g_message.size() >= 5 && std::memcmp(g_message.data(), "IQDA ", 5) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(g_options.store_ms));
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
    case device_readstb: {
        Device_GenericParms parms{};
        svc_getargs(xprt, xdr_fn(xdr_Device_GenericParms), reinterpret_cast<caddr_t>(&parms));
        say("status byte");
        Device_ReadStbResp resp{};
        resp.stb = status_byte();
        svc_sendreply(xprt, xdr_fn(xdr_Device_ReadStbResp), reinterpret_cast<caddr_t>(&resp));
        break;
    }
    case device_clear: {
        Device_GenericParms parms{};
        svc_getargs(xprt, xdr_fn(xdr_Device_GenericParms), reinterpret_cast<caddr_t>(&parms));
        clear_device();
        Device_Error resp{0};
        svc_sendreply(xprt, xdr_fn(xdr_Device_Error), reinterpret_cast<caddr_t>(&resp));
        break;
    }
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

// Where the definite-length block behind "IQDA " ends (its trailing line feed included),
// 0 while it is incomplete, -1 when it is no block at all.
long block_end(const std::vector<uint8_t>& in, size_t at = 5)
{
    if (in.size() < at + 2)
        return 0;
    if (in[at] != '#' || in[at + 1] < '1' || in[at + 1] > '9')
        return -1;
    const size_t digits = in[at + 1] - '0';
    if (in.size() < at + 2 + digits)
        return 0;
    size_t length = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (in[at + 2 + i] < '0' || in[at + 2 + i] > '9')
            return -1;
        length = length * 10 + (in[at + 2 + i] - '0');
    }
    const size_t end = at + 2 + digits + length;
    if (in.size() < end + 1)
        return 0;
    return in[end] == '\n' ? static_cast<long>(end + 1) : -1;
}

// Runs every complete command in the input; what is not complete waits for more bytes.
void serve_socket_input(int fd, std::vector<uint8_t>& in, std::chrono::steady_clock::time_point& stored)
{
    for (;;) {
        std::string name;
        const size_t named = named_header(in.data(), in.size(), name);
        if (named > 0) {
            const long end = block_end(in, named);
            if (end == 0)
                return;
            if (end > 0) {
                take_named("socket", std::vector<uint8_t>(in.begin(), in.begin() + end - 1));
                stored = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_options.store_ms);
                in.erase(in.begin(), in.begin() + end);
                continue;
            }
            push_error("-161,\"Invalid block data\"");
        }
        if (in.size() >= 5 && std::memcmp(in.data(), "IQDA ", 5) == 0) {
            const long end = block_end(in);
            if (end == 0)
                return;
            if (end > 0) {
                const size_t digits = in[6] - '0';
                std::vector<uint8_t> message(in.begin(), in.begin() + 5);
                message.insert(message.end(), in.begin() + 7 + static_cast<long>(digits), in.begin() + end - 1);
                take_download("socket", message);
                stored = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_options.store_ms);
                in.erase(in.begin(), in.begin() + end);
                continue;
            }
            push_error("-104,\"Data type error\"");  // no block: the line is a bad command
        }
        const auto lf = std::find(in.begin(), in.end(), uint8_t('\n'));
        if (lf == in.end())
            return;  // a command runs at its line feed, not before
        std::string command(in.begin(), lf);
        in.erase(in.begin(), lf + 1);
        if (command.compare(0, 5, "IQDA ") == 0)
            continue;  // its error is queued already
        if (command == "*OPC?")
            std::this_thread::sleep_until(stored);
        const std::string answer = run_command(command);
        if (!answer.empty())
            send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
}

void serve_socket(int listener)
{
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::vector<uint8_t> in;
        auto stored = std::chrono::steady_clock::now();
        for (;;) {
            uint8_t buf[65536];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            in.insert(in.end(), buf, buf + n);
            serve_socket_input(fd, in, stored);
        }
        close(fd);
    }
}

// HiSLIP: both channels on one port; the first message says which channel a connection is.

struct hs_message_t {
    uint8_t type = 0, control = 0;
    uint32_t parameter = 0;
    std::vector<uint8_t> payload;
};

bool hs_read(int fd, hs_message_t& m)
{
    uint8_t h[16];
    if (!read_exact(fd, h, 16) || h[0] != 'H' || h[1] != 'S')
        return false;
    m.type = h[2];
    m.control = h[3];
    m.parameter = 0;
    for (int i = 4; i < 8; ++i)
        m.parameter = m.parameter << 8 | h[i];
    uint64_t length = 0;
    for (int i = 8; i < 16; ++i)
        length = length << 8 | h[i];
    if (length > (64u << 20))
        return false;
    m.payload.resize(length);
    return length == 0 || read_exact(fd, m.payload.data(), length);
}

void hs_send(int fd, uint8_t type, uint8_t control, uint32_t parameter, const std::string& payload = "")
{
    std::vector<uint8_t> out = {'H', 'S', type, control};
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(parameter >> s));
    const uint64_t n = payload.size();
    for (int s = 56; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(n >> s));
    out.insert(out.end(), payload.begin(), payload.end());
    send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

void serve_hislip_sync(int fd)
{
    std::vector<uint8_t> message;
    for (;;) {
        hs_message_t m;
        if (!hs_read(fd, m))
            break;
        if (m.type == 8) {  // DeviceClearComplete: the features as asked
            message.clear();
            clear_device();
            hs_send(fd, 9, m.control, 0);
            continue;
        }
        if (m.type != 6 && m.type != 7)
            continue;
        if (g_options.hislip_fatal_mid_write && m.type == 6 && message.empty() && m.payload.size() >= 5 &&
            std::memcmp(m.payload.data(), "IQDA ", 5) == 0) {
            hs_send(fd, 2, 6, 0, "waveform refused: no free memory segment");
            break;
        }
        if (m.payload.size() + 16 > g_options.hislip_max) {
            hs_send(fd, 3, 4, 0, "message too large");  // Error 4, the message is dropped
            message.clear();
            continue;
        }
        message.insert(message.end(), m.payload.begin(), m.payload.end());
        if (m.type != 7)
            continue;
        if (message.size() >= 5 && std::memcmp(message.data(), "IQDA ", 5) == 0) {
            if (g_options.hislip_error)
                hs_send(fd, 3, 128, 0, "waveform memory full");
            else
                take_download("hislip", message);
        } else if (take_named("hislip", message)) {
        } else {
            std::string answer = run_command(std::string(message.begin(), message.end()));
            if (!answer.empty())
                hs_send(fd, 7, 0, m.parameter, answer);  // synchronized: the query's id
        }
        message.clear();
    }
    close(fd);
}

void serve_hislip_connection(int fd)
{
    hs_message_t m;
    if (!hs_read(fd, m)) {
        close(fd);
        return;
    }
    if (m.type == 0) {  // Initialize: the synchronous channel
        if (g_options.hislip_fatal) {
            hs_send(fd, 2, 4, 0, "too many clients");
            close(fd);
            return;
        }
        hs_send(fd, 1, 0, (0x0100u << 16) | 1u);  // protocol 1.0, session 1, synchronized
        serve_hislip_sync(fd);
        return;
    }
    if (m.type == 17) {  // AsyncInitialize
        hs_send(fd, 18, 0, ('F' << 8) | 'K');
        if (hs_read(fd, m) && m.type == 15) {
            std::string size(8, '\0');
            for (int i = 0; i < 8; ++i)
                size[i] = static_cast<char>(g_options.hislip_max >> (56 - 8 * i));
            hs_send(fd, 16, 0, 0, size);
        }
        if (g_options.hislip_drop_async) {
            close(fd);
            return;
        }
        while (hs_read(fd, m)) {
            if (m.type == 19)  // AsyncDeviceClear: acknowledged, synchronized mode preferred
                hs_send(fd, 23, 0, 0);
            if (m.type == 21) {  // AsyncStatusQuery
                say("status byte");
                hs_send(fd, 22, status_byte(), 0);
            }
        }
    }
    close(fd);
}

void serve_hislip(int listener)
{
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd >= 0)
            std::thread(serve_hislip_connection, fd).detach();
    }
}

// A portmapper on UDP: GETPORT for the core channel answered with its port.
void serve_udp_portmap(int port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);  // a broadcast reaches only a socket bound to any address
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return;
    for (;;) {
        uint8_t in[512];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 56)
            continue;
        auto word = [&](int at) {
            return uint32_t(in[at]) << 24 | uint32_t(in[at + 1]) << 16 | uint32_t(in[at + 2]) << 8 | in[at + 3];
        };
        if (word(4) != 0 || word(12) != 100000 || word(20) != 3 || word(40) != DEVICE_CORE)
            continue;  // not a GETPORT call for the core channel
        uint8_t out[28] = {};
        std::memcpy(out, in, 4);  // the caller's transaction id
        out[7] = 1;               // a reply, accepted, no verifier, success
        const uint32_t core = static_cast<uint32_t>(g_core_port);
        for (int i = 0; i < 4; ++i)
            out[24 + i] = static_cast<uint8_t>(core >> (24 - 8 * i));
        sendto(fd, out, sizeof out, 0, reinterpret_cast<sockaddr*>(&from), length);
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
        else if (a == "--store-ms") g_options.store_ms = std::atoi(next), ++i;
        else if (a == "--query-ms") g_options.query_ms = std::atoi(next), ++i;
        else if (a == "--error") g_options.error = next, ++i;
        else if (a == "--hislip-port") g_options.hislip_port = std::atoi(next), ++i;
        else if (a == "--hislip-max") g_options.hislip_max = std::strtoull(next, nullptr, 10), ++i;
        else if (a == "--hislip-error") g_options.hislip_error = true;
        else if (a == "--hislip-fatal") g_options.hislip_fatal = true;
        else if (a == "--hislip-fatal-mid-write") g_options.hislip_fatal_mid_write = true;
        else if (a == "--hislip-drop-async") g_options.hislip_drop_async = true;
        else if (a == "--answer-broadcast") g_options.answer_broadcast = true;
        else if (a == "--partial") g_options.partial = true;
        else if (a == "--stall") g_options.stall = true;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    parse(argc, argv);
    int pmap_port = 0, socket_port = 0;
    const int pmap_fd = loopback_listen(g_options.portmap_port, pmap_port);
    const int core_fd = loopback_listen(g_options.core_port, g_core_port);
    const int socket_fd = loopback_listen(g_options.socket_port, socket_port);
    int hislip_port = 0;
    const int hislip_fd = loopback_listen(g_options.hislip_port, hislip_port);
    SVCXPRT* pmap_xprt = svc_vc_create(pmap_fd, 0, 0);
    SVCXPRT* core_xprt = svc_vc_create(core_fd, 0, 1 << 22);
    // Protocol 0: served here only, nothing is registered with a system portmapper.
    if (!svc_register(pmap_xprt, PMAPPROG, PMAPVERS, portmap_dispatch, 0) ||
        !svc_register(core_xprt, DEVICE_CORE, DEVICE_CORE_VERSION, core_dispatch, 0)) {
        std::fprintf(stderr, "fake instrument: cannot register the services\n");
        return 2;
    }
    std::thread(serve_socket, socket_fd).detach();
    std::thread(serve_hislip, hislip_fd).detach();
    if (g_options.answer_broadcast)
        std::thread(serve_udp_portmap, pmap_port).detach();
    {
        std::lock_guard<std::mutex> lock(g_print);
        std::printf("ready portmap=%d core=%d socket=%d hislip=%d\n", pmap_port, g_core_port, socket_port, hislip_port);
        std::fflush(stdout);
    }
    svc_run();
    return 0;
}
