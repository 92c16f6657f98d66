#pragma once
// One download to one open instrument: the message ("IQDA " + payload, a definite-length
// block on a raw socket), the write, and the instrument's confirmation (*OPC?, then its
// error queue), all within one deadline. Shared by the communication worker and the
// headless callers, which download from their own threads on sessions of their own.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class visa_resource_t;
class com_command_set_t;

class com_download_t {
public:
    static constexpr int MOST_ERRORS = 16;  // error queue entries read after a download

    // "IQDA " + payload, or on a raw socket, where nothing else marks where binary data ends,
    // "IQDA #<n><length>" + payload + line feed. Empty when the payload is too long for a
    // definite-length block.
    static QByteArray message(const QByteArray& payload, bool socket);
    // The whole download's deadline for this many payload bytes: the base timeout plus 1 s
    // per MiB, so that a large waveform on a slow link is not cut off.
    static uint32_t timeout_ms(uint32_t base_ms, qint64 payload_bytes);
    // Writes and confirms within timeout_ms in all; empty when the instrument took the
    // waveform and reports no error, else why not. The session's timeout is as before after it.
    static QString run(visa_resource_t& r, const QByteArray& payload, uint32_t timeout_ms,
                       const std::function<void(int percent)>& progress = {});
    // The same with a profile's commands around the waveform, each proven in turn, all within
    // timeout_ms; values fill the templates' placeholders. What each step did (a query's
    // answer, the status byte) goes to log when given.
    static QString run(visa_resource_t& r, const QByteArray& payload, const com_command_set_t& commands,
                       const QMap<QString, QString>& values, uint32_t timeout_ms,
                       const std::function<void(int percent)>& progress = {}, QStringList* log = nullptr);
};
