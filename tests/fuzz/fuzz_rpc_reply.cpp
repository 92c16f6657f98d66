// What a VXI-11 peer sends back: record marks, reply headers and a device_read result, all
// from the input. The call must end (by the peer's close) without reading past what arrived
// or sizing memory by a length the peer declares.
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>

#include "visa_deadline.h"
#include "visa_rpc_client.h"
#include "visa_xdr.h"

namespace {
constexpr uint32_t FIRST_XID = 0x1000;  // the call's id is 0x1001
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
    if (size > 32768)
        return 0;  // stays within one socket buffer: written before the call reads it
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    int sndbuf = 1 << 20;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    if (write(pair[1], data, size) != static_cast<ssize_t>(size)) {
        close(pair[0]);
        close(pair[1]);
        return 0;
    }
    shutdown(pair[1], SHUT_WR);
    {
        visa_rpc_client_t client(pair[0], FIRST_XID);
        visa_xdr_t args;
        args.put_u32(1);
        visa_xdr_t results;
        const uint32_t requested = 256;
        if (client.call(0x0607AF, 1, 12, args, results, 64 + requested, visa_deadline_t(200)) == 0) {
            int32_t error = 0, reason = 0;
            const uint8_t* bytes = nullptr;
            uint32_t length = 0;
            if (results.get_i32(error) && results.get_i32(reason) && results.get_opaque(bytes, length, requested)) {
                volatile uint8_t sum = 0;
                for (uint32_t i = 0; i < length; ++i)
                    sum = static_cast<uint8_t>(sum + bytes[i]);
            }
        }
    }
    close(pair[1]);
    return 0;
}
