#pragma once
// A listening TCP socket on 127.0.0.1 for the test instruments: never reachable from outside
// this machine. Port 0 takes any free port; bound tells which one.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>

inline int loopback_listen(int port, int& bound)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) {
        std::perror("test instrument: bind");
        std::exit(2);
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
    return fd;
}
