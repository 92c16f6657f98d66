#pragma once
// Starts the project's fake instrument (or its hostile peer) for one test and reads what it
// reports. Inside the
// tests' private network namespace it takes the real portmapper port 111; elsewhere it
// takes free ports and the client is told the portmapper's port through the environment.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

struct fake_download_t {
    QString link;
    qint64 bytes = -1;
    quint32 crc = 0;
};

class fake_instrument_process_t {
public:
    explicit fake_instrument_process_t(const QStringList& options = {},
                                       const QString& program = TARVEX_FAKE_INSTRUMENT_PATH)
    {
        const bool private_net = qEnvironmentVariableIsSet("TARVEX_NETNS");
        QStringList args = options;
        args << "--portmap-port" << (private_net ? "111" : "0");
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.start();
        const QRegularExpression ready("ready portmap=(\\d+) core=(\\d+) socket=(\\d+)( hislip=(\\d+))?");
        const QString line = next_line(5000);
        const auto m = ready.match(line);
        if (!m.hasMatch())
            return;
        m_portmap = m.captured(1).toInt();
        m_socket = m.captured(3).toInt();
        m_hislip = m.captured(5).toInt();
        if (!private_net)
            qputenv("TARVEX_VXI11_PORTMAP_PORT", QByteArray::number(m_portmap));
    }
    ~fake_instrument_process_t()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

    bool ready() const { return m_portmap > 0; }
    int socket_port() const { return m_socket; }
    QString vxi11_resource() const { return "TCPIP0::127.0.0.1::inst0::INSTR"; }
    QString socket_resource() const { return QString("TCPIP0::127.0.0.1::%1::SOCKET").arg(m_socket); }
    QString hislip_resource() const { return QString("TCPIP0::127.0.0.1::hislip0,%1::INSTR").arg(m_hislip); }
    bool finished() { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0); }

    // The next "download" report, waiting at most timeout_ms.
    fake_download_t next_download(int timeout_ms)
    {
        const QRegularExpression report("download link=(\\w+) bytes=(\\d+) crc=([0-9a-f]+)");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeout_ms) {
            const auto m = report.match(next_line(static_cast<int>(timeout_ms - t.elapsed())));
            if (m.hasMatch())
                return {m.captured(1), m.captured(2).toLongLong(), m.captured(3).toUInt(nullptr, 16)};
        }
        return {};
    }

    // Every line it reports up to and with the first equal to last (or all within timeout_ms).
    QStringList lines_until(const QString& last, int timeout_ms)
    {
        QStringList lines;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeout_ms) {
            const QString line = next_line(static_cast<int>(timeout_ms - t.elapsed()));
            if (!line.isEmpty())
                lines << line;
            if (line == last)
                break;
        }
        return lines;
    }

private:
    QString next_line(int timeout_ms)
    {
        QElapsedTimer t;
        t.start();
        while (!m_process.canReadLine() && t.elapsed() < timeout_ms &&
               m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(std::max<int>(1, static_cast<int>(timeout_ms - t.elapsed())));
        return m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed() : QString();
    }

    QProcess m_process;
    int m_portmap = 0;
    int m_socket = 0;
    int m_hislip = 0;
};
