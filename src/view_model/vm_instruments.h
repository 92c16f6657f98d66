#pragma once
// Instrument jobs for headless callers (the command line, the Python module) through the
// same worker as the window: list what can be found, and download a waveform to one
// instrument, with its identification or the reason it failed. One job at a time in a
// process: the worker and its link are shared.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

struct vm_download_result_t {
    QString resource;  // the resource string used
    QString idn;       // the instrument's answer to *IDN? (empty when it could not connect)
    bool connected = false;
    bool ok = false;   // *OPC? answered and SYST:ERR? reported no error
    QString reason;    // why it failed
};

class vm_instruments_t {
public:
    // With discover, the network is searched first (VXI-11 broadcast and DNS-SD); its
    // summary goes to summary when given.
    static QStringList list(bool discover = false, QString* summary = nullptr);
    // A resource string as given, or the one for an IP address or address:port.
    static QString resource_of(const QString& given);
    // Writes payload to one instrument. A base timeout of 0 keeps the configured one.
    static vm_download_result_t download(const QByteArray& payload, const QString& given, uint32_t base_timeout_ms);
};
