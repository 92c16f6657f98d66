#pragma once
// Instrument jobs for headless callers (the command line, the Python module): list what can
// be found (through the same worker as the window), and download a waveform to one
// instrument on a session of its own in the calling thread, with its identification or the
// reason it failed. Downloads to different instruments from different threads run at once;
// two to the same instrument take turns.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>

struct vm_download_result_t {
    QString resource;  // the resource string used
    QString idn;       // the instrument's answer to *IDN? (empty when it could not connect)
    bool connected = false;
    bool ok = false;   // *OPC? answered and SYST:ERR? reported no error
    QString reason;    // why it failed
    QStringList log;  // what each of a profile's steps did (a query's answer, the status byte)
};

class com_command_set_t;

class vm_instruments_t {
public:
    // With discover, the network is searched first (VXI-11 broadcast and DNS-SD); its
    // summary goes to summary when given.
    static QStringList list(bool discover = false, QString* summary = nullptr);
    // A resource string as given, or the one for an IP address or address:port.
    static QString resource_of(const QString& given);
    // Writes payload to one instrument. The base timeout (0: the configured one) is this
    // call's alone and bounds the write and its confirmation together.
    // Once *cancel is true the download's waits end (within 0.1 s) and it fails.
    // With commands, they are sent around the payload as a profile says, values filling
    // their placeholders.
    static vm_download_result_t download(const QByteArray& payload, const QString& given, uint32_t base_timeout_ms,
                                         const std::atomic<bool>* cancel = nullptr,
                                         const com_command_set_t* commands = nullptr,
                                         const QMap<QString, QString>& values = {});
};
