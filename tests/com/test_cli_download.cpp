#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "../tools/fake_instrument/crc32.h"
#include "fake_instrument_process.h"

TEST(cli_download, writes_the_waveform_file_bytes_to_each_instrument)
{
    fake_instrument_process_t fake;
    ASSERT_TRUE(fake.ready());
    QTemporaryDir dir;
    QProcess cli;
    cli.start(TARVEX_CLI_PATH, {"--set", "m_symbolLength=1000", "--output", dir.filePath("w.ARB"), "--download",
                                "127.0.0.1", "--download", fake.socket_resource(), "--download",
                                fake.hislip_resource(), "--download", "USB0::1::2::3::INSTR"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    EXPECT_EQ(cli.exitCode(), 1) << out.toStdString();  // the USB instrument cannot be reached
    EXPECT_TRUE(out.contains("instrument TCPIP0::127.0.0.1::inst0::INSTR idn 'Tarvex Labs,FAKE-SG1,0001,1.0' "
                             "download ok"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("instrument " + fake.socket_resource() + " idn 'Tarvex Labs,FAKE-SG1,0001,1.0' "
                             "download ok"))
        << out.toStdString();
    // Nothing was sent there, and standard error says why.
    EXPECT_TRUE(out.contains("instrument USB0::1::2::3::INSTR idn '' connect failed")) << out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError())
                    .contains("tarvex-cli: USB0::1::2::3::INSTR: cannot connect: resource not found"));

    // The instrument got the waveform file's bytes, named "CurrentSettings".
    QFile file(dir.filePath("w.ARB"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    bytes.replace(",FileName,w.ARB,", ",FileName,CurrentSettings,");
    const quint32 crc = crc32_update(0, reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    EXPECT_TRUE(out.contains("instrument " + fake.hislip_resource() + " idn 'Tarvex Labs,FAKE-SG1,0001,1.0' "
                             "download ok"))
        << out.toStdString();
    for (const char* link : {"vxi11", "socket", "hislip"}) {
        const fake_download_t got = fake.next_download(10000);
        EXPECT_EQ(got.bytes, bytes.size()) << link;
        EXPECT_EQ(got.crc, crc) << link;
    }

    QProcess list;
    list.start(TARVEX_CLI_PATH, {"--list"});
    ASSERT_TRUE(list.waitForFinished(30000));
    EXPECT_EQ(list.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(list.readAllStandardOutput()).contains("resource TCPIP0::127.0.0.1::inst0::INSTR"));
}

namespace {

struct cli_run_t {
    int code = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

cli_run_t run_cli(const QStringList& args)
{
    QProcess cli;
    QElapsedTimer t;
    t.start();
    cli.start(TARVEX_CLI_PATH, QStringList{"--set", "m_symbolLength=200"} + args);
    cli_run_t r;
    if (!cli.waitForFinished(120000))
        return r;
    r.ms = t.elapsed();
    r.code = cli.exitCode();
    r.out = QString::fromUtf8(cli.readAllStandardOutput());
    r.err = QString::fromUtf8(cli.readAllStandardError());
    return r;
}

}  // namespace

TEST(cli_download, hostile_peers_fail_within_the_deadline_with_a_reason)
{
    struct row {
        const char* mode;
        bool socket;
        const char* line;  // the end of the instrument line
        const char* why;
    };
    const row rows[] = {
        {"wrong-xid", false, "connect failed", "cannot connect: timeout after 2.0 s"},
        {"stream", true, "connect failed", "cannot connect: "},
        {"stall-write", false, "download failed", "download failed: write failed: timeout after 1.0 s"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        fake_instrument_process_t peer({"--mode", r.mode}, TARVEX_HOSTILE_INSTRUMENT_PATH);
        ASSERT_TRUE(peer.ready());
        const QString resource = r.socket ? peer.socket_resource() : peer.vxi11_resource();
        const cli_run_t run = run_cli({"--timeout", "1000", "--download", resource});
        EXPECT_EQ(run.code, 1) << run.out.toStdString();
        EXPECT_LT(run.ms, 10000);
        EXPECT_TRUE(run.out.contains(QString("instrument %1 idn '").arg(resource)) && run.out.contains(r.line))
            << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(r.why)) << run.err.toStdString();
    }
}

TEST(cli_download, ok_only_when_the_instrument_confirms)
{
    {
        // Takes 3 s to store the waveform, and says all is well: within the 10 s base timeout.
        fake_instrument_process_t slow({"--store-ms", "3000", "--max-recv", "512"});
        ASSERT_TRUE(slow.ready());
        const cli_run_t run = run_cli({"--download", slow.vxi11_resource(), "--download", slow.socket_resource()});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.count("download ok"), 2) << run.out.toStdString();
    }
    {
        fake_instrument_process_t refusing({"--error", "-222,\"Data out of range\""});
        ASSERT_TRUE(refusing.ready());
        const cli_run_t run = run_cli({"--download", refusing.socket_resource()});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.out.contains("download failed")) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains("download failed: instrument error: -222,\"Data out of range\""))
            << run.err.toStdString();
        EXPECT_GT(refusing.next_download(2000).bytes, 0);  // it arrived, and was refused
    }
    {
        // Over HiSLIP the server's Error message and its text reach standard error.
        fake_instrument_process_t refusing({"--hislip-error"});
        ASSERT_TRUE(refusing.ready());
        const cli_run_t run = run_cli({"--download", refusing.hislip_resource()});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains("HiSLIP error 128: waveform memory full")) << run.err.toStdString();
    }
    const cli_run_t bad = run_cli({"--timeout", "0", "--download", "127.0.0.1"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains("--timeout needs a time in milliseconds")) << bad.err.toStdString();
}

TEST(cli_download, a_search_finds_the_instrument_that_answers_the_broadcast)
{
    // A broadcast leaves this machine unless the test runs in its own network namespace.
    if (!qEnvironmentVariableIsSet("TARVEX_NETNS"))
        GTEST_SKIP() << "only inside a private network namespace";
    fake_instrument_process_t fake({"--answer-broadcast"});
    ASSERT_TRUE(fake.ready());
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TARVEX_VISA_RESOURCES");  // nothing configured: what is listed was found
    cli.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    cli.start(TARVEX_CLI_PATH, {"--discover"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_LT(t.elapsed(), 3000 + 2000);  // the search itself within 3 s; the rest is start-up
    EXPECT_EQ(cli.exitCode(), 0);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_TRUE(out.contains("resource TCPIP0::127.0.0.1::inst0::INSTR")) << out.toStdString();
    EXPECT_TRUE(err.contains("1 instrument(s) answered the VXI-11 search")) << err.toStdString();
    EXPECT_TRUE(err.contains("DNS-SD")) << err.toStdString();
}

// A peer that answers every query 1.8 s late, and has 16 errors queued after each download:
// with a 3 s timeout each query used to get the whole timeout again (about 32 s); now the
// write and its confirmation end within the one deadline, on every link.
TEST(cli_download, the_confirmation_shares_the_downloads_deadline)
{
    fake_instrument_process_t fake({"--query-ms", "1800", "--error", "-222,\"Data out of range\""});
    ASSERT_TRUE(fake.ready());
    for (const QString& resource : {fake.vxi11_resource(), fake.socket_resource(), fake.hislip_resource()}) {
        QElapsedTimer took;
        took.start();
        QProcess cli;
        cli.start(TARVEX_CLI_PATH, {"--set", "m_symbolLength=200", "--download", resource, "--timeout", "3000"});
        ASSERT_TRUE(cli.waitForFinished(60000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_EQ(cli.exitCode(), 1) << resource.toStdString();
        EXPECT_TRUE(err.contains("timeout after 3.0 s (the whole download's")) << err.toStdString();
        // The identification (answered at once), then 3 s and what a last wait's slice adds.
        EXPECT_LT(took.elapsed(), 6000) << resource.toStdString();
    }
}

TEST(cli_download, a_refused_connection_says_so)
{
    // Port 1 on loopback: nothing listens there, so the connection is refused at once.
    QProcess cli;
    cli.start(TARVEX_CLI_PATH, {"--set", "m_symbolLength=200", "--download", "127.0.0.1:1"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 1);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_TRUE(err.contains("TCPIP0::127.0.0.1::1::SOCKET: cannot connect: connection refused")) << err.toStdString();
}
