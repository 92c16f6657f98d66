#include <gtest/gtest.h>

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
                                "USB0::1::2::3::INSTR"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    EXPECT_EQ(cli.exitCode(), 1) << out.toStdString();  // the USB instrument cannot be reached
    EXPECT_TRUE(out.contains("instrument TCPIP0::127.0.0.1::inst0::INSTR idn 'Tarvex Labs,FAKE-SG1,0001,1.0' "
                             "download ok"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("instrument " + fake.socket_resource() + " idn 'Tarvex Labs,FAKE-SG1,0001,1.0' "
                             "download ok"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("instrument USB0::1::2::3::INSTR idn '' download failed"));

    // The instrument got the waveform file's bytes, named "CurrentSettings".
    QFile file(dir.filePath("w.ARB"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    bytes.replace(",FileName,w.ARB,", ",FileName,CurrentSettings,");
    const quint32 crc = crc32_update(0, reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    for (const char* link : {"vxi11", "socket"}) {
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
