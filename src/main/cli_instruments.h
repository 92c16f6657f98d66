#pragma once
// The command line's instrument jobs through the same worker as the window: list what can
// be found, and download a waveform to named instruments, printing each one's answer.

#include <QByteArray>
#include <QStringList>

class cli_instruments_t {
public:
    static QStringList list();
    // Writes payload to every resource (a resource string or an IP address); prints one
    // "instrument" line each to standard output. False when any download failed.
    static bool download(const QByteArray& payload, const QStringList& resources);
};
