/*
 * Drives one instrument session through the vi* calls: opening, text and binary writes, answers
 * gathered from pieces, device clear and the status byte. open() needs the parent resource
 * manager's session and at once asks for the identification through query(), which is write()
 * followed by read(). A session number of 0 means closed, and the transfer methods then return
 * their failure value without calling the library. Failed transfers on an open session leave their
 * reason in m_lastError, and the next successful one clears it.
 */
#include "visa_resource.h"

#include <QElapsedTimer>
#include <QtDebug>
#include <cstring>

#include "visa_address.h"
#include "visa_api.h"
#include "visa_resource_manager.h"
#include "visa_status.h"

using namespace tarvex_visa;

namespace {
constexpr ViUInt32 PIECE = 256;  // answers are read in pieces of this size
}

// Whether the name denotes a socket is settled once, from the parsed name; nothing is connected
// until open(), which also needs the parent to be a resource manager.
visa_resource_t::visa_resource_t(const QString& name, QObject* parent)
    : QObject(parent),
      m_name(name),
      m_socket(visa_address_t::parse(name.toStdString()).kind == visa_address_t::kind_t::SOCKET)
{
}

visa_resource_t::~visa_resource_t()
{
    close();
}

// A timeout is worded with its limit, so 2000 ms reads "timeout after 2.0 s"; other statuses go
// through describe().
void visa_resource_t::_fail(ViStatus status, u32 timeout_ms)
{
    if (status == VI_ERROR_TMO)
        m_lastError = QString("timeout after %1 s").arg(timeout_ms / 1000.0, 0, 'f', 1);
    else
        m_lastError = QString::fromStdString(visa_status_t::describe(status));
    // The instrument's own words, where it gave any.
    const std::string said = is_open() ? tarvex_visa::peer_text(m_session) : std::string();
    if (!said.empty())
        m_lastError += ": " + QString::fromStdString(said);
}

// With a session already open, this returns true and ignores both arguments. timeout_ms goes to
// viOpen only; later transfers go by m_timeoutMs. A failed identification does not undo the open:
// the result is still true and last_error() holds the reason.
bool visa_resource_t::open(visa_access_mode_t mode, u32 timeout_ms)
{
    if (is_open())
        return true;
    m_lastError.clear();
    auto* manager = qobject_cast<visa_resource_manager_t*>(parent());
    if (manager == nullptr) {
        m_lastError = "no resource manager";
        return false;
    }
    const QByteArray name = m_name.toUtf8();
    const ViStatus status = viOpen(manager->session(), name.constData(), mode, timeout_ms, &m_session);
    if (status != VI_SUCCESS) {  // warnings count as failures too
        _fail(status, timeout_ms);
        // "connection refused", "no answer to AsyncInitialize" say more than the status.
        const QString why = QString::fromStdString(tarvex_visa::open_failure_text());
        // The specific text replaces the status wording, but a timeout keeps its duration: with
        // timeout_ms 5000, "no answer" becomes "no answer (timeout after 5.0 s)".
        if (!why.isEmpty())
            m_lastError = status == VI_ERROR_TMO ? why + " (" + m_lastError + ")" : why;
        qDebug().noquote() << "Open resource" << QString("\"%1\"").arg(m_name) << "failed:" << m_lastError;
        // is_open() tests this number, so it must be 0 here whatever viOpen left in it.
        m_session = 0;
        return false;
    }
    m_timeoutMs = DEFAULT_TIMEOUT_MS;
    QByteArray answer = query("*IDN?");
    // The text ends at the first zero byte, so "ABC\0\0" becomes "ABC"; trimmed() then removes the
    // line end.
    const int zero = answer.indexOf('\0');
    if (zero >= 0)
        answer.truncate(zero);
    m_idn = QString::fromUtf8(answer).trimmed();
    // An error already set by query(), such as a timeout, is kept as the better explanation.
    if (m_idn.isEmpty() && m_lastError.isEmpty())
        m_lastError = "the instrument sent an empty identification";
    return true;
}

bool visa_resource_t::close()
{
    if (!is_open()) {
        m_idn.clear();
        return true;
    }
    const ViStatus status = viClose(m_session);
    if (status == VI_WARN_NULL_OBJECT)
        qDebug() << "[Warning] visa_resource_t::close() >> The specified object reference is uninitialized.";
    // The number is dropped even when viClose fails, so the object counts as closed and a second
    // close() returns true.
    m_session = 0;
    return status == VI_SUCCESS || status == VI_WARN_NULL_OBJECT;
}

// Returns the bytes sent, including a socket's line feed: "*IDN?" gives 6 on a socket and 5
// elsewhere. query() takes 0 as failure.
u32 visa_resource_t::write(const QString& command)
{
    if (!is_open())
        return 0;
    QByteArray bytes = command.toUtf8();
    if (m_socket)
        bytes.append('\n');  // a line-based instrument executes a command at its line feed
    ViUInt32 written = 0;
    const ViStatus status = viWrite(m_session, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    static_cast<ViUInt32>(bytes.size()), &written);
    if (status == VI_SUCCESS) {
        m_lastError.clear();
        return written;
    }
    _fail(status, m_timeoutMs);
    // The reason in words, on the debug channel (standard output may be a script's data).
    qDebug().noquote() << "command" << command << "failed:" << m_lastError;
    return 0;
}

// The bytes go out unchanged, without a line feed even on a socket, so the caller must frame them.
u32 visa_resource_t::write(const QByteArray& data)
{
    if (!is_open())
        return 0;
    ViUInt32 written = 0;
    const ViStatus status = viWrite(m_session, reinterpret_cast<const unsigned char*>(data.constData()),
                                    static_cast<ViUInt32>(data.size()), &written);
    if (status != VI_SUCCESS) {
        _fail(status, m_timeoutMs);
        return 0;
    }
    m_lastError.clear();
    return written;
}

// Collects pieces until viRead reports VI_SUCCESS, the one status that completes an answer. A
// failure discards the pieces gathered so far and returns an empty array, so last_error() is what
// tells it from an empty answer.
QByteArray visa_resource_t::read()
{
    QByteArray answer;
    if (!is_open())
        return answer;
    // The whole answer must come within the session's timeout, not each piece: a peer that
    // drips a byte at a time cannot stretch it.
    QElapsedTimer clock;
    clock.start();
    // The loop shrinks the session's timeout, so each exit from it must restore the full value;
    // otherwise the next write would inherit the remainder.
    const auto fail = [&](const QString& why) {
        tarvex_visa::set_timeout(m_session, m_timeoutMs);
        m_lastError = why;
        return QByteArray();
    };
    for (;;) {
        // Tested before the next piece: with full pieces, an answer completed by piece 4096
        // (1048576 bytes) is returned, while one needing piece 4097 fails.
        if (answer.size() >= MAX_ANSWER)
            return fail(QString("the answer is longer than %1 bytes").arg(MAX_ANSWER));
        // After 1500 of 2000 ms the next piece gets 500 ms. A negative remainder must stop here,
        // because the unsigned cast below would turn it into a huge timeout.
        const qint64 left = static_cast<qint64>(m_timeoutMs) - clock.elapsed();
        if (left <= 0)
            return fail(QString("timeout after %1 s").arg(m_timeoutMs / 1000.0, 0, 'f', 1));
        tarvex_visa::set_timeout(m_session, static_cast<ViUInt32>(left));
        unsigned char buffer[PIECE];
        std::memset(buffer, 0, sizeof buffer);
        ViUInt32 got = 0;
        const ViStatus status = viRead(m_session, buffer, PIECE, &got);
        if (status == VI_ERROR_TMO)  // the whole answer's timeout, not what was left of it
            return fail(QString("timeout after %1 s").arg(m_timeoutMs / 1000.0, 0, 'f', 1));
        if (status < 0) {  // an error drops what came before
            _fail(status, m_timeoutMs);
            return fail(m_lastError);
        }
        // These two positive statuses let the loop go on; another one ends the read as a failure.
        if (status > 0 && status != VI_SUCCESS_TERM_CHAR && status != VI_SUCCESS_MAX_CNT)
            return fail(QString::fromStdString(visa_status_t::describe(status)));
        if (got == 0 && status != VI_SUCCESS)
            return fail("the instrument's answer makes no progress");
        answer.append(reinterpret_cast<const char*>(buffer), static_cast<int>(std::min<ViUInt32>(got, PIECE)));
        if (status == VI_SUCCESS) {
            tarvex_visa::set_timeout(m_session, m_timeoutMs);
            m_lastError.clear();
            return answer;
        }
    }
}

// Without a successful write no answer is due, and read() would only wait out its timeout.
QByteArray visa_resource_t::query(const QString& command)
{
    return write(command) != 0 ? read() : QByteArray();
}

bool visa_resource_t::clear()
{
    if (!is_open())
        return false;
    const ViStatus status = viClear(m_session);
    if (status != VI_SUCCESS) {
        _fail(status, m_timeoutMs);
        return false;
    }
    m_lastError.clear();
    return true;
}

// stb is 0 after a failure, but 0 can also be a real status byte, so the return value decides.
bool visa_resource_t::read_stb(uint16_t& stb)
{
    stb = 0;
    if (!is_open())
        return false;
    ViUInt16 byte = 0;
    const ViStatus status = viReadSTB(m_session, &byte);
    if (status != VI_SUCCESS) {
        _fail(status, m_timeoutMs);
        return false;
    }
    stb = byte;
    m_lastError.clear();
    return true;
}

// A value set while closed does not last: open() puts DEFAULT_TIMEOUT_MS back.
void visa_resource_t::set_timeout(u32 ms)
{
    m_timeoutMs = ms;
    if (is_open())
        tarvex_visa::set_timeout(m_session, ms);
}

// Does nothing while closed, so the callback has to be set after open().
void visa_resource_t::set_progress(visa_backend_t::progress_t progress)
{
    if (is_open())
        tarvex_visa::set_progress(m_session, std::move(progress));
}
