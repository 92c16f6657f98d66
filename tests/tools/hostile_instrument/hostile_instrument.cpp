// tarvex-hostile-instrument: a peer that misbehaves the way broken or hostile instruments do,
// for the instrument link's tests. Listens on 127.0.0.1 only: a portmapper, a VXI-11 core
// channel and a raw socket, speaking ONC RPC by hand so that it can break the protocol.
//
// --mode M, one of:
//   wrong-xid     every core-channel reply carries another transaction id, one each 0.5 s
//   drip          every reply (portmapper too) goes out one byte per second
//   no-reason     device_read returns no error, no reason bits and no data
//   endless-read  device_read returns the requested count, "request count reached", for ever
//   huge-length   device_read declares 2^31-1 data bytes for any request
//   huge-record   device_read's reply record declares a fragment of 2^31-1 bytes
//   long-reply    device_read returns 100 bytes more than requested
//   locked        create_link fails with device error 11 (locked by another link)
//   aborted       device_write fails with device error 23 (aborted)
//   stall-write   identifies itself, then never answers a write of more than 64 bytes
//   stream        the raw socket sends bytes without a line feed for ever, whatever it is sent
//   hs-prologue   HiSLIP: Initialize is answered with a header that does not start "HS"
//   hs-version    HiSLIP: InitializeResponse names protocol 2.0, which a 1.0 client cannot use
//   hs-silent     HiSLIP: AsyncInitialize is never answered
//   hs-huge       HiSLIP: a query is answered with a DataEnd that declares 2^40 bytes
//   hs-fatal-long HiSLIP: Initialize is answered with FatalError 4 and a text of 100 000 bytes
//   hs-max0       HiSLIP: the server's maximum message size is 0
// --portmap-port P (111), --core-port P (0: any), --socket-port P (0: any).
// Prints "ready portmap=<port> core=<port> socket=<port> hislip=<port>" once it listens.

#include "../test_socket.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string g_mode;
int g_core_port = 0;
const std::string IDN = "Tarvex Labs,HOSTILE-1,0001,1.0\n";


uint32_t word_at(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 4 > b.size())
        return 0;
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void put(std::vector<uint8_t>& b, uint32_t w)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(w >> s));
}

// One call record (fragments joined), at most 16 MiB; empty when the connection ends.
std::vector<uint8_t> read_call(int fd)
{
    std::vector<uint8_t> record;
    for (;;) {
        uint8_t mark[4];
        if (!read_exact(fd, mark, 4))
            return {};
        const uint32_t w = uint32_t(mark[0]) << 24 | uint32_t(mark[1]) << 16 | uint32_t(mark[2]) << 8 | mark[3];
        const uint32_t n = w & 0x7fffffffu;
        if (record.size() + n > (16u << 20))
            return {};
        const size_t at = record.size();
        record.resize(at + n);
        if (!read_exact(fd, record.data() + at, n))
            return {};
        if (w & 0x80000000u)
            return record;
    }
}

void send_bytes(int fd, const std::vector<uint8_t>& bytes)
{
    if (g_mode == "drip") {
        for (uint8_t b : bytes) {
            if (send(fd, &b, 1, MSG_NOSIGNAL) != 1)
                return;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return;
    }
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// A successful reply record with these results.
std::vector<uint8_t> reply(uint32_t xid, const std::vector<uint8_t>& results)
{
    std::vector<uint8_t> r;
    put(r, 0x80000000u | static_cast<uint32_t>(24 + results.size()));
    for (uint32_t w : {xid, 1u, 0u, 0u, 0u, 0u})
        put(r, w);
    r.insert(r.end(), results.begin(), results.end());
    return r;
}

void serve_portmap(int fd)
{
    for (;;) {
        const std::vector<uint8_t> call = read_call(fd);
        if (call.empty())
            break;
        std::vector<uint8_t> results;
        put(results, static_cast<uint32_t>(g_core_port));
        send_bytes(fd, reply(word_at(call, 0), results));
    }
    close(fd);
}

// The arguments of a call: after the header and the credential and verifier bodies.
size_t args_at(const std::vector<uint8_t>& call)
{
    const size_t cred = 32 + ((word_at(call, 28) + 3) & ~3u);
    return cred + 8 + ((word_at(call, cred + 4) + 3) & ~3u);
}

std::vector<uint8_t> read_results(const std::vector<uint8_t>& call, std::string& answer)
{
    const size_t args = args_at(call);
    const uint32_t requested = word_at(call, args + 4);
    std::vector<uint8_t> r;
    if (g_mode == "no-reason") {
        for (uint32_t w : {0u, 0u, 0u})
            put(r, w);
    } else if (g_mode == "endless-read") {
        put(r, 0);
        put(r, 1);  // request count reached, never END
        put(r, requested);
        r.resize(r.size() + ((requested + 3) & ~3u), 'A');
    } else if (g_mode == "huge-length") {
        put(r, 0);
        put(r, 4);
        put(r, 0x7fffffffu);
        r.resize(r.size() + 64, 'A');
    } else if (g_mode == "long-reply") {
        put(r, 0);
        put(r, 4);
        put(r, requested + 100);
        r.resize(r.size() + ((requested + 100 + 3) & ~3u), 'A');
    } else {
        const std::string piece = answer.substr(0, requested);
        answer.erase(0, piece.size());
        put(r, piece.empty() ? 15 : 0);  // nothing to say: an I/O timeout
        put(r, answer.empty() ? 4 : 1);
        put(r, static_cast<uint32_t>(piece.size()));
        r.insert(r.end(), piece.begin(), piece.end());
        r.resize(r.size() + (4 - piece.size() % 4) % 4, 0);
    }
    return r;
}

void serve_core(int fd)
{
    std::string answer;
    uint32_t wrong = 0x5a5a0000u;
    for (;;) {
        const std::vector<uint8_t> call = read_call(fd);
        if (call.empty())
            break;
        const uint32_t xid = word_at(call, 0);
        const uint32_t proc = word_at(call, 20);
        const size_t args = args_at(call);
        if (g_mode == "wrong-xid") {
            // Never the right id: a client that waits for it waits until its own deadline.
            for (int i = 0; i < 240; ++i) {
                send_bytes(fd, reply(++wrong, std::vector<uint8_t>(16, 0)));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            break;
        }
        std::vector<uint8_t> r;
        if (proc == 10) {  // create_link
            for (uint32_t w : {g_mode == "locked" ? 11u : 0u, 1u, 0u, 1024u})
                put(r, w);
        } else if (proc == 11) {  // device_write
            const uint32_t n = word_at(call, args + 16);
            if (g_mode == "stall-write" && n > 64) {
                std::this_thread::sleep_for(std::chrono::seconds(120));
                break;
            }
            if (n == 5 && std::memcmp(call.data() + args + 20, "*IDN?", 5) == 0)
                answer = IDN;
            put(r, g_mode == "aborted" && n > 64 ? 23 : 0);
            put(r, n);
        } else if (proc == 12) {  // device_read
            r = read_results(call, answer);
        } else {  // destroy_link and anything else
            put(r, 0);
        }
        std::vector<uint8_t> out = reply(xid, r);
        if (g_mode == "huge-record" && proc == 12)
            out[0] = 0xff, out[1] = 0xff, out[2] = 0xff, out[3] = 0xff;  // a last fragment of 2 GiB
        send_bytes(fd, out);
    }
    close(fd);
}

void serve_socket(int fd)
{
    if (g_mode == "stream") {
        const std::vector<uint8_t> chunk(65536, 'A');
        for (int i = 0; i < 100000; ++i)  // about 6.5 GB, far beyond any sane answer
            if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0)
                break;
    } else {
        uint8_t buf[4096];
        while (recv(fd, buf, sizeof buf, 0) > 0) {
        }
    }
    close(fd);
}

// HiSLIP, both channels on one port: a header of 16 bytes, then the payload.
std::vector<uint8_t> hs(uint8_t type, uint8_t control, uint32_t parameter, uint64_t length, bool good = true)
{
    std::vector<uint8_t> h = {uint8_t(good ? 'H' : 'X'), uint8_t(good ? 'S' : 'X'), type, control};
    put(h, parameter);
    put(h, static_cast<uint32_t>(length >> 32));
    put(h, static_cast<uint32_t>(length));
    return h;
}

void serve_hislip(int fd)
{
    for (;;) {
        uint8_t h[16];
        if (!read_exact(fd, h, 16))
            break;
        uint64_t length = 0;
        for (int i = 8; i < 16; ++i)
            length = length << 8 | h[i];
        std::vector<uint8_t> payload(std::min<uint64_t>(length, 1 << 24));
        if (!payload.empty() && !read_exact(fd, payload.data(), payload.size()))
            break;
        const uint8_t type = h[2];
        std::vector<uint8_t> out;
        if (type == 0 && g_mode == "hs-fatal-long") {  // Initialize, refused at length
            const std::string text = "too many clients " + std::string(100000 - 17, 'x');
            out = hs(2, 4, 0, text.size());
            out.insert(out.end(), text.begin(), text.end());
        } else if (type == 0) {  // Initialize
            const uint32_t version = g_mode == "hs-version" ? 0x0200u : 0x0100u;
            out = hs(1, 0, version << 16 | 1u, 0, g_mode != "hs-prologue");
        } else if (type == 17) {  // AsyncInitialize
            if (g_mode == "hs-silent") {
                std::this_thread::sleep_for(std::chrono::seconds(120));
                break;
            }
            out = hs(18, 0, 0x464b, 0);
        } else if (type == 15) {  // AsyncMaximumMessageSize
            out = hs(16, 0, 0, 8);
            put(out, 0);
            put(out, g_mode == "hs-max0" ? 0u : 1u << 20);
        } else if (type == 7) {  // DataEnd: a query's end
            uint32_t id = 0;
            for (int i = 4; i < 8; ++i)
                id = id << 8 | h[i];
            if (g_mode == "hs-huge") {
                out = hs(7, 0, id, uint64_t(1) << 40);
            } else {
                out = hs(7, 0, id, IDN.size());
                out.insert(out.end(), IDN.begin(), IDN.end());
            }
        }
        if (!out.empty())
            send_bytes(fd, out);
    }
    close(fd);
}

void accept_loop(int listener, void (*serve)(int))
{
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd >= 0)
            std::thread(serve, fd).detach();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int portmap_port = 111, core_port = 0, socket_port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--mode") g_mode = argv[i + 1];
        else if (a == "--portmap-port") portmap_port = std::atoi(argv[i + 1]);
        else if (a == "--core-port") core_port = std::atoi(argv[i + 1]);
        else if (a == "--socket-port") socket_port = std::atoi(argv[i + 1]);
    }
    int pmap = 0, sock = 0, hislip = 0;
    const int pmap_fd = loopback_listen(portmap_port, pmap);
    const int core_fd = loopback_listen(core_port, g_core_port);
    const int socket_fd = loopback_listen(socket_port, sock);
    const int hislip_fd = loopback_listen(0, hislip);
    std::thread(accept_loop, pmap_fd, serve_portmap).detach();
    std::thread(accept_loop, core_fd, serve_core).detach();
    std::thread(accept_loop, socket_fd, serve_socket).detach();
    std::thread(accept_loop, hislip_fd, serve_hislip).detach();
    std::printf("ready portmap=%d core=%d socket=%d hislip=%d\n", pmap, g_core_port, sock, hislip);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
