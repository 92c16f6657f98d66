#pragma once
// The command line's instrument jobs through the same worker as the window: list what can
// be found, and download a waveform to named instruments, printing each one's answer.

#include <QByteArray>
#include <QStringList>
#include <cstdint>

class cli_instruments_t {
public:
    // With discover, the network is searched first (VXI-11 broadcast); its summary goes to
    // standard error.
    static QStringList list(bool discover = false);
    // Writes payload to every resource (a resource string, an IP address or address:port);
    // prints one "instrument" line each to standard output and the reason of each failure to
    // standard error. A base timeout of 0 keeps the configured one. False when any failed.
    static bool download(const QByteArray& payload, const QStringList& resources, uint32_t base_timeout_ms);
};
