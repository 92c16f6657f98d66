#pragma once
// One instrument: its session, raw and text writes, whole answers, and the identification
// read when the session opens. Lives in the communication worker's thread.

#include <QByteArray>
#include <QObject>
#include <QString>

#include "visa_backend.h"
#include "visa_types.h"

using visa_access_mode_t = tarvex_visa::ViUInt32;
using u32 = uint32_t;

class visa_resource_t : public QObject {
    Q_OBJECT
public:
    // The longest answer one read collects: far beyond any identification or error text, and
    // a peer that streams without end cannot grow memory past it.
    static constexpr int MAX_ANSWER = 1 << 20;
    static constexpr u32 DEFAULT_TIMEOUT_MS = 2000;  // the usual I/O timeout of a session

    visa_resource_t(const QString& name, QObject* parent);
    ~visa_resource_t() override;

    bool open(visa_access_mode_t mode, u32 timeout_ms);
    bool close();
    bool is_open() const { return m_session != 0; }
    QString idn() const { return is_open() ? m_idn : QString(); }
    QString resource_name() const { return m_name; }
    // A raw socket instrument: its commands end with a line feed and binary data goes in a
    // definite-length block.
    bool is_socket() const { return m_socket; }
    u32 write(const QString& command);
    u32 write(const QByteArray& data);
    QByteArray read();
    QByteArray query(const QString& command);
    // Device clear and the status byte, as the link carries them; false with last_error.
    bool clear();
    bool read_stb(uint16_t& stb);

    // The I/O timeout of the open session (a read's whole answer, a write's whole message),
    // and progress reports of long writes.
    void set_timeout(u32 ms);
    u32 timeout() const { return m_timeoutMs; }
    void set_progress(visa_backend_t::progress_t progress);
    // Why the last open, write or read failed, in words; empty after a success.
    QString last_error() const { return m_lastError; }

private:
    void _fail(tarvex_visa::ViStatus status, u32 timeout_ms);

    QString m_name;
    tarvex_visa::ViSession m_session = 0;
    QString m_idn;
    bool m_socket = false;
    u32 m_timeoutMs = DEFAULT_TIMEOUT_MS;
    QString m_lastError;
};
