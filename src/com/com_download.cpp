#include "com_download.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "com_command_set.h"
#include "visa_deadline.h"
#include "visa_resource.h"

namespace {

const QByteArray DOWNLOAD_COMMAND = "IQDA ";

// The leading number of a "SYST:ERR?" answer such as -222,"Data out of range"; 0 no error.
bool error_code_of(const QByteArray& answer, int& code)
{
    static const QRegularExpression number("^\\s*([+-]?\\d+)\\s*(,|$)");
    const auto m = number.match(QString::fromUtf8(answer));
    if (!m.hasMatch())
        return false;
    code = m.captured(1).toInt();
    return true;
}

QString seconds(uint32_t ms)
{
    return QString::number(ms / 1000.0, 'f', 1) + " s";
}

// One step of the download: its session timeout is what is left of the whole deadline.
class steps_t {
public:
    steps_t(visa_resource_t& r, uint32_t timeout_ms) : m_r(r), m_deadline(timeout_ms), m_timeoutMs(timeout_ms) {}

    // False when nothing is left of the deadline for the step named.
    bool start(const QString& step)
    {
        const uint32_t left = m_deadline.remaining_ms();
        if (left == 0) {
            m_overrun = step;
            return false;
        }
        m_r.set_timeout(left);
        return true;
    }
    // Why a step failed: the deadline as a whole where that was what ended it.
    QString why(const QString& what) const
    {
        // Every step's timeout is what was left of the deadline: a step that timed out ran it out.
        if (!m_overrun.isEmpty() || m_deadline.expired() || m_r.last_error().startsWith("timeout after"))
            return what + ": timeout after " + seconds(m_timeoutMs) + " (the whole download's, " +
                   (m_overrun.isEmpty() ? QString("confirmation included)") : "ended before " + m_overrun + ")");
        return what + ": " + m_r.last_error();
    }

private:
    visa_resource_t& m_r;
    visa_deadline_t m_deadline;
    uint32_t m_timeoutMs;
    QString m_overrun;
};

// Empty when the instrument confirms the download and reports no error; else why not.
QString confirm(visa_resource_t& r, steps_t& steps)
{
    // The instrument has stored the waveform when it answers "*OPC?"; only then does its
    // error queue tell whether it took the waveform.
    const QByteArray done = steps.start("*OPC?") ? r.query("*OPC?").trimmed() : QByteArray();
    if (done.isEmpty())
        return steps.why("no answer to *OPC?");
    if (done != "1" && done != "+1")
        return "unexpected answer to *OPC?: '" + QString::fromUtf8(done.left(80)) + "'";
    QStringList errors;
    for (int i = 0; i < com_download_t::MOST_ERRORS; ++i) {
        const QByteArray answer = steps.start("SYST:ERR?") ? r.query("SYST:ERR?").trimmed() : QByteArray();
        int code = 0;
        if (answer.isEmpty())
            return steps.why("no answer to SYST:ERR?");
        if (!error_code_of(answer, code))
            return "unexpected answer to SYST:ERR?: '" + QString::fromUtf8(answer.left(80)) + "'";
        if (code == 0)
            break;
        errors << QString::fromUtf8(answer.left(200));
    }
    return errors.isEmpty() ? QString() : "instrument error: " + errors.join("; ");
}

// A query's header ends in '?': its answer must be read before anything else is sent.
bool is_query(const QString& command)
{
    return command.section(' ', 0, 0).endsWith('?');
}

// One step before or after the waveform, proven; empty when it went through.
QString run_step(visa_resource_t& r, steps_t& steps, const com_step_t& step, const QMap<QString, QString>& values,
                 QStringList* log)
{
    using kind_t = com_step_t::kind_t;
    if (step.kind == kind_t::DEVICE_CLEAR) {
        if (!steps.start("device clear") || !r.clear())
            return steps.why("device clear failed");
        if (log != nullptr)
            *log << "device clear";
        return QString();
    }
    if (step.kind == kind_t::STATUS_BYTE) {
        uint16_t stb = 0;
        if (!steps.start("the status byte") || !r.read_stb(stb))
            return steps.why("no status byte");
        if (log != nullptr)
            *log << QString("status byte %1").arg(stb);
        return QString();
    }
    const QString command = com_command_set_t::expand(step.text, values);
    if (!steps.start("'" + command + "'"))
        return steps.why("'" + command + "'");
    if (is_query(command)) {
        const QByteArray answer = r.query(command).trimmed();
        if (answer.isEmpty())
            return steps.why("no answer to '" + command + "'");
        if (log != nullptr)
            *log << command + " -> " + QString::fromUtf8(answer.left(200));
    } else if (r.write(command) == 0) {
        return steps.why("'" + command + "' failed");
    } else if (log != nullptr) {
        *log << command;
    }
    const QString reason = confirm(r, steps);
    return reason.isEmpty() ? reason : "after '" + command + "': " + reason;
}

}  // namespace

QByteArray com_download_t::message(const QByteArray& payload, bool socket)
{
    if (!socket)
        return DOWNLOAD_COMMAND + payload;
    return com_command_set_t::data_message(QString::fromLatin1(DOWNLOAD_COMMAND) + "{block}", payload, true);
}

uint32_t com_download_t::timeout_ms(uint32_t base_ms, qint64 payload_bytes)
{
    return base_ms + static_cast<uint32_t>(std::min<qint64>(payload_bytes / 1024, 3600000));
}

QString com_download_t::run(visa_resource_t& r, const QByteArray& payload, uint32_t timeout_ms,
                            const std::function<void(int)>& progress)
{
    return run(r, payload, com_command_set_t(), {}, timeout_ms, progress);
}

QString com_download_t::run(visa_resource_t& r, const QByteArray& payload, const com_command_set_t& commands,
                            const QMap<QString, QString>& values, uint32_t timeout_ms,
                            const std::function<void(int)>& progress, QStringList* log)
{
    const QByteArray bytes = commands.data.isEmpty()
        ? message(payload, r.is_socket())
        : com_command_set_t::data_message(com_command_set_t::expand(commands.data, values), payload, r.is_socket());
    if (bytes.isEmpty())
        return "the waveform is too large to send";
    const uint32_t before = r.timeout();
    steps_t steps(r, timeout_ms);
    QString reason;
    for (const com_step_t& step : commands.before)
        if (reason.isEmpty())
            reason = run_step(r, steps, step, values, log);
    if (reason.isEmpty()) {
        int last = -1;
        if (progress)
            r.set_progress([&progress, &last](uint64_t done, uint64_t total) {
                const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
                if (percent != last) {
                    last = percent;
                    progress(percent);
                }
            });
        const bool written = steps.start("the write") && r.write(bytes) == static_cast<uint32_t>(bytes.size());
        r.set_progress(nullptr);
        reason = written ? confirm(r, steps) : steps.why("write failed");
        if (reason.isEmpty() && log != nullptr)
            *log << QString("waveform %1: %2 bytes")
                        .arg(values.value("name", com_command_set_t::DEFAULT_NAME))
                        .arg(payload.size());
    }
    for (const com_step_t& step : commands.after)
        if (reason.isEmpty())
            reason = run_step(r, steps, step, values, log);
    r.set_timeout(before);
    return reason;
}
