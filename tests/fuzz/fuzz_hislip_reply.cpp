// What a HiSLIP server sends back on its two channels: the input, cut in two by its first
// two bytes, is all the synchronous and the asynchronous channel ever receive. Opening, a
// query and its answer must end (at the peer's close or the deadline) without reading past
// what arrived or sizing memory by a length the server declares.
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "visa_deadline.h"
#include "visa_hislip_link.h"

namespace {

// One end of a socket pair that has already received `bytes` and then the peer's close.
int channel(const uint8_t* bytes, size_t count, std::vector<int>& peers)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return -1;
    int buffer = 1 << 20;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    if (count > 0 && write(pair[1], bytes, count) != static_cast<ssize_t>(count)) {
        close(pair[0]);
        close(pair[1]);
        return -1;
    }
    shutdown(pair[1], SHUT_WR);
    peers.push_back(pair[1]);  // kept open: what the client sends has somewhere to go
    return pair[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
    if (size < 2 || size > 65536)
        return 0;
    const size_t cut = (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % (size - 1);
    const uint8_t* sync = data + 2;
    const size_t sync_count = std::min(cut, size - 2);
    std::vector<int> peers;
    int opened = 0;
    {
        visa_hislip_link_t link;
        const auto connect = [&](const visa_deadline_t&) {
            return opened++ == 0 ? channel(sync, sync_count, peers)
                                 : channel(sync + sync_count, size - 2 - sync_count, peers);
        };
        if (link.open_with(connect, "hislip0", 200) == tarvex_visa::VI_SUCCESS) {
            link.set_timeout(200);
            uint32_t written = 0;
            static const uint8_t query[] = "*IDN?\n";
            link.write(query, sizeof query - 1, written);
            uint8_t answer[512];
            uint32_t got = 0;
            for (int i = 0; i < 4 && link.read(answer, sizeof answer, got) == tarvex_visa::VI_SUCCESS_MAX_CNT; ++i) {
            }
        }
    }
    for (int fd : peers)
        close(fd);
    return 0;
}
