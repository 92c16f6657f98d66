#pragma once
// Small blocking TCP helpers bounded by a deadline, shared by the VXI-11 and socket links.
// Every wait also ends when the program is quitting (abort), so that no peer can hold the
// communication thread at exit.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "visa_deadline.h"
#include "visa_types.h"

class visa_tcp_t {
public:
    // A connected socket to host:port before the deadline, or -1 (errno tells why).
    static int connect(const std::string& host, int port, const visa_deadline_t& deadline);
    // Waits until fd is readable (or writable); false on the deadline (errno ETIMEDOUT),
    // an abort (ECANCELED) or an error.
    static bool wait(int fd, bool for_write, const visa_deadline_t& deadline);
    // Sends all of data; false on the deadline, an abort or a broken connection.
    static bool send_all(int fd, const uint8_t* data, size_t count, const visa_deadline_t& deadline);
    // Receives up to count bytes once something is there: the count, 0 when the peer closed,
    // -1 on the deadline, an abort or an error (errno tells which).
    static ssize_t receive(int fd, uint8_t* data, size_t count, const visa_deadline_t& deadline);
    // Receives exactly count bytes; false otherwise (errno tells why; 0 when the peer closed).
    static bool receive_all(int fd, uint8_t* data, size_t count, const visa_deadline_t& deadline);

    // The status for what errno says after a failed connect, wait, send or receive: a
    // timeout for the deadline or an abort, `otherwise` for anything else.
    static tarvex_visa::ViStatus failure_status(tarvex_visa::ViStatus otherwise);

    // Ends every wait at once from now on (set at program exit); false lifts it again.
    static void abort_all(bool abort);
    static bool aborted();
    // Ends the waits of the calling thread once *flag is true (a script's Ctrl-C); null
    // stops watching. Each thread watches its own flag, so one download can be given up
    // while others go on.
    static void cancel_on(const std::atomic<bool>* flag);
    // errno of the calling thread's last connect() that failed; 0 after one that succeeded.
    static int last_connect_error();
};
