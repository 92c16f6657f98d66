/*
 * Starts the fake instrument as a child process, learns its ports from the ready line on its
 * standard output, and sends it the same payload over three kinds of VISA resource. The same pipe
 * later carries one report per download, so each send reads its own report before the next begins.
 * The child is terminated and reaped at the end.
 */
#include "bench_case_download.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_timer.h"
#include "visa_api.h"

using namespace tarvex_visa;

namespace {

constexpr size_t PAYLOAD = 13 * 1024 * 1024;

// A portmap of 0 marks a failed start; run() checks it before using any other field.
struct fake_t {
    pid_t pid = -1;
    FILE* out = nullptr;
    int portmap = 0, socket = 0, hislip = 0;
};

fake_t start_fake()
{
    fake_t f;
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0)
        return f;
    f.pid = fork();
    if (f.pid == 0) {
        dup2(pipe_fd[1], STDOUT_FILENO);
        close(pipe_fd[0]);
        execl(TARVEX_FAKE_INSTRUMENT_PATH, TARVEX_FAKE_INSTRUMENT_PATH, "--portmap-port", "0", "--max-recv", "1048576",
              static_cast<char*>(nullptr));
        // _exit skips the stdio flush and exit handlers inherited from the parent, so its buffered
        // output is not printed twice.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early gives end of file here; left
    // open, the fscanf below would wait for ever.
    close(pipe_fd[1]);
    f.out = fdopen(pipe_fd[0], "r");
    int core = 0;
    if (std::fscanf(f.out, "ready portmap=%d core=%d socket=%d hislip=%d", &f.portmap, &core, &f.socket,
                    &f.hislip) != 4)
        f.portmap = 0;
    return f;
}

// Writes the message over one resource; true when the fake reports every byte.
bool send_once(ViSession rm, const std::string& resource, const std::vector<unsigned char>& message, FILE* reports)
{
    ViSession vi = 0;
    if (viOpen(rm, resource.c_str(), VI_NO_LOCK, 2000, &vi) != VI_SUCCESS)
        return false;
    set_timeout(vi, 20000);
    ViUInt32 written = 0;
    const bool ok = viWrite(vi, message.data(), static_cast<ViUInt32>(message.size()), &written) == VI_SUCCESS &&
                    written == message.size();
    viClose(vi);
    char link[16] = {};
    long bytes = -1;
    unsigned crc = 0;
    // Reading the report is part of the timed work: it blocks until the fake has answered. After a
    // failed write it is skipped, as no report may come. The leading space in the format swallows
    // the previous line's newline.
    return ok && std::fscanf(reports, " download link=%15s bytes=%ld crc=%x", link, &bytes, &crc) == 3 &&
           bytes == static_cast<long>(PAYLOAD);
}

// "IQDA " + payload over VXI-11 (END ends it); on a socket a definite-length block.
std::vector<unsigned char> message_for(bool socket)
{
    std::string head = "IQDA ";
    if (socket) {
        const std::string length = std::to_string(PAYLOAD);
        // The block header is #, the number of length digits, then the length: 13 631 488 bytes
        // has 8 digits, giving #813631488.
        head += "#" + std::to_string(length.size()) + length;
    }
    std::vector<unsigned char> message(head.begin(), head.end());
    // 131 is odd, so each run of 256 bytes holds every byte value once, newline included; a socket
    // reader has to go by the block length.
    for (size_t i = 0; i < PAYLOAD; ++i)
        message.push_back(static_cast<unsigned char>((i + 5) * 131));
    if (socket)
        message.push_back('\n');
    return message;
}

}  // namespace

double bench_case_download_t::run()
{
    fake_t fake = start_fake();
    if (fake.portmap == 0) {
        std::printf("fake instrument did not start\n");
        return 0.0;
    }
    setenv("TARVEX_VXI11_PORTMAP_PORT", std::to_string(fake.portmap).c_str(), 1);
    setenv("TARVEX_VISA_LIBRARY", "builtin", 1);
    ViSession rm = 0;
    viOpenDefaultRM(&rm);
    const std::pair<const char*, std::string> links[] = {
        {"vxi11", "TCPIP0::127.0.0.1::inst0::INSTR"},
        {"socket", "TCPIP0::127.0.0.1::" + std::to_string(fake.socket) + "::SOCKET"},
        {"hislip", "TCPIP0::127.0.0.1::hislip0," + std::to_string(fake.hislip) + "::INSTR"},
    };
    double total = 0.0;
    for (const auto& [name, resource] : links) {
        const std::vector<unsigned char> message = message_for(std::string(name) == "socket");
        bool ok = true;
        // send_once stands left of the && so that it runs on every repetition, and one failure
        // keeps ok false for the link.
        const double ms = bench_timer_t::median_ms(5, [&] { ok = send_once(rm, resource, message, fake.out) && ok; });
        char extra[96];
        std::snprintf(extra, sizeof extra, "(%zu bytes, %.0f MB/s%s)", message.size(),
                      message.size() / 1e6 / (ms / 1000.0), ok ? "" : ", INCOMPLETE");
        bench_timer_t::print_stage(std::string("download_") + name, ms, extra);
        total += ms;
    }
    viClose(rm);
    kill(fake.pid, SIGTERM);
    waitpid(fake.pid, nullptr, 0);
    return total;
}
