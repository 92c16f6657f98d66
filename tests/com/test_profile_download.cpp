// A download with a profile's commands: each arrives in order at the strict fake instrument
// on every link, each is proven, and a command the instrument refuses fails the download.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "../tools/fake_instrument/crc32.h"
#include "fake_instrument_process.h"

namespace {

// A user's profile: int16 big-endian words stored by name, cleared and reset before,
// selected and played after.
QString write_profile(const QTemporaryDir& dir, const QString& after_extra = QString())
{
    const QString path = dir.filePath("bench.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QString(R"({"name": "bench-sg", "source": "the bench's own generator", "container": "binary",
        "extension": "bin", "word": "int16", "dac_bits": 16, "shift": 0, "full_scale": 32767,
        "coding": "symmetric", "byte_order": "big", "layout": "interleaved",
        "length": {"granularity": 4, "minimum": 60, "maximum": 0, "policy": "repeat"}, "headroom_db": 0,
        "download": {"name": "TONE_1", "data": "MMEM:DATA \"{name}\",{block}",
          "before": [{"link": "device_clear"}, "*CLS", "*RST"],
          "after": ["WAV:SEL \"{name}\"", "OUTP ON", {"link": "status_byte"}, "*STB?"%1]}})")
                .arg(after_extra)
                .toUtf8());
    return path;
}

struct run_t {
    int code = -1;
    QString out, err;
};

run_t run_cli(const QStringList& args)
{
    QProcess cli;
    cli.start(TARVEX_CLI_PATH, QStringList{"--set", "m_symbolLength=301"} + args);
    run_t r;
    if (cli.waitForFinished(120000))
        r = {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
             QString::fromUtf8(cli.readAllStandardError())};
    return r;
}

}  // namespace

TEST(profile_download, commands_arrive_in_order_on_every_link_each_proven)
{
    fake_instrument_process_t fake;
    ASSERT_TRUE(fake.ready());
    QTemporaryDir dir;
    const QString profile = write_profile(dir);
    const run_t r = run_cli({"--profile", profile, "--output", dir.filePath("w.bin"), "--download",
                             fake.vxi11_resource(), "--download", fake.socket_resource(), "--download",
                             fake.hislip_resource()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // What the instrument got is the file the profile writes, byte for byte.
    QFile file(dir.filePath("w.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size() % 16, 0);  // 4-sample granularity, 4 bytes a sample
    const QString crc = QString::number(
                            crc32_update(0, reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()), 16)
                            .rightJustified(8, '0');
    const QString stored = QString("download link=%2 bytes=%1 crc=%3 name=TONE_1").arg(bytes.size());
    const QString block =
        QString("command MMEM:DATA \"TONE_1\",%1 bytes").arg(bytes.size() + 2 + QString::number(bytes.size()).size());
    const QStringList after = {"command WAV:SEL \"TONE_1\"", "command OUTP ON"};
    const QStringList vxi = QStringList{"device clear", "command *CLS", "command *RST", block,
                                        stored.arg("vxi11", crc)} +
        after + QStringList{"status byte", "command *STB?"};
    // A raw socket has no device clear of its own, and its status byte is "*STB?".
    const QStringList socket = QStringList{"command *CLS", "command *RST", block, stored.arg("socket", crc)} + after +
        QStringList{"command *STB?", "command *STB?"};
    QStringList hislip = vxi;
    hislip[4] = stored.arg("hislip", crc);
    for (const QStringList& want : {vxi, socket, hislip}) {
        // The socket's two "*STB?" lines: the first ends the first wait, the second the next.
        const QStringList first = fake.lines_until("command *STB?", 10000);
        const QStringList got = first + (want == socket ? fake.lines_until("command *STB?", 10000) : QStringList());
        EXPECT_EQ(got.join('\n').toStdString(), want.join('\n').toStdString()) << r.err.toStdString();
    }
    EXPECT_TRUE(r.err.contains(fake.vxi11_resource() + ": status byte 0")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(fake.vxi11_resource() + ": *STB? -> +0")) << r.err.toStdString();
    EXPECT_EQ(r.out.count("download ok"), 3) << r.out.toStdString();
}

TEST(profile_download, a_refused_command_fails_the_download_and_is_named)
{
    fake_instrument_process_t fake;
    ASSERT_TRUE(fake.ready());
    QTemporaryDir dir;
    const run_t r = run_cli({"--profile", write_profile(dir, R"(, "WAV:SEL \"OTHER\"", "OUTP OFF")"), "--download",
                             fake.socket_resource()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("download failed: after 'WAV:SEL \"OTHER\"': instrument error: -224,\"Illegal "
                               "parameter value\""))
        << r.err.toStdString();
    // Nothing after the refused command was sent.
    const QStringList lines = fake.lines_until("command OUTP OFF", 3000);
    EXPECT_TRUE(lines.contains("command WAV:SEL \"OTHER\""));
    EXPECT_FALSE(lines.contains("command OUTP OFF"));
}
