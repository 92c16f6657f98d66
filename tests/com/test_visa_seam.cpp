/*
 * Tests the VISA calls, resource names and download path against an instrument program started
 * with options chosen by each test that needs one. Such a test starts the fake, asserts that it is
 * ready, then opens a resource name taken from it through a resource manager. Payloads come from a
 * fixed formula, so the byte count and CRC the fake reports can be compared with what was sent.
 * Several tests make the fake stall, drop a connection or report an error, and check the return
 * value, the error text and the time taken.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "../tools/fake_instrument/crc32.h"
#include "com_main.h"
#include "fake_instrument_process.h"
#include "visa_address.h"
#include "visa_api.h"
#include "visa_builtin_backend.h"
#include "visa_resource.h"
#include "visa_resource_manager.h"

using namespace tarvex_visa;

namespace {

// The pattern is repeatable and holds line feeds: 7919 is odd, so 2048 bytes in a row contain
// every byte value 8 times. Byte 1 is 7919 >> 3 = 989, cut to its low eight bits: 221.
QByteArray payload_of(int n)
{
    QByteArray p(n, '\0');
    // The product is unsigned because it passes 32 bits for the largest payload; wrapping is then
    // defined and leaves the bits kept here unchanged.
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<char>((static_cast<uint32_t>(i) * 7919u) >> 3);
    return p;
}

quint32 crc_of(const QByteArray& bytes)
{
    return crc32_update(0, reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

}  // namespace

TEST(visa_seam, resource_strings)
{
    using k = visa_address_t::kind_t;
    // For NOT_NETWORK and INVALID rows only the kind is compared, so their other columns are
    // fillers. Port 0 in a VXI11 row means that the name carries no port, while a HISLIP name
    // without one gets 4880.
    struct row { const char* text; k kind; const char* host; const char* device; int port; };
    const row rows[] = {
        {"TCPIP0::192.168.1.5::inst0::INSTR", k::VXI11, "192.168.1.5", "inst0", 0},
        {"tcpip::Gen-1.lab::INSTR", k::VXI11, "Gen-1.lab", "inst0", 0},
        {"TCPIP1::10.0.0.2", k::VXI11, "10.0.0.2", "inst0", 0},
        {"TCPIP0::10.0.0.2::hislip0", k::HISLIP, "10.0.0.2", "hislip0", 4880},
        {"tcpip::gen.lab::HiSLIP1,4881::instr", k::HISLIP, "gen.lab", "HiSLIP1", 4881},
        {"TCPIP0::[::1]::hislip0::INSTR", k::HISLIP, "::1", "hislip0", 4880},
        {"TCPIP0::10.0.0.2::hislip0,0::INSTR", k::INVALID, "", "", 0},
        {"TCPIP0::10.0.0.2::hislip0,x::INSTR", k::INVALID, "", "", 0},
        {"TCPIP0::[fe80::1%eth0]::inst1::instr", k::VXI11, "fe80::1%eth0", "inst1", 0},
        {"TCPIP0::10.0.0.2::5025::SOCKET", k::SOCKET, "10.0.0.2", "", 5025},
        {"TCPIP0::[::1]::5025::socket", k::SOCKET, "::1", "", 5025},
        {"USB0::0x1234::0x5678::SN::INSTR", k::NOT_NETWORK, "", "", 0},
        {"GPIB0::12::INSTR", k::NOT_NETWORK, "", "", 0},
        {"ASRL1::INSTR", k::NOT_NETWORK, "", "", 0},
        {"TCPIP0::10.0.0.2::99999::SOCKET", k::INVALID, "", "", 0},
        {"TCPIP0::10.0.0.2::SOCKET", k::INVALID, "", "", 0},
        {"TCPIP0::::INSTR", k::INVALID, "", "", 0},
        {"TCPIP0::a b::INSTR", k::INVALID, "", "", 0},
        {"TCPIPX::host::INSTR", k::INVALID, "", "", 0},
        {"", k::INVALID, "", "", 0},
        {"TCPIP0::[::1::INSTR", k::INVALID, "", "", 0},
    };
    for (const row& r : rows) {
        const visa_address_t a = visa_address_t::parse(r.text);
        EXPECT_EQ(a.kind, r.kind) << r.text;
        if (r.kind == k::VXI11 || r.kind == k::SOCKET || r.kind == k::HISLIP) {
            EXPECT_EQ(a.host, r.host) << r.text;
            EXPECT_EQ(a.device, r.device) << r.text;
            EXPECT_EQ(a.port, r.port) << r.text;
        }
    }
    // Letter case is ignored: the pattern's INSTR matches the name's instr.
    EXPECT_TRUE(visa_builtin_backend_t::matches("?*::INSTR", "TCPIP0::1.2.3.4::inst0::instr"));
    EXPECT_FALSE(visa_builtin_backend_t::matches("?*::INSTR", "TCPIP0::1.2.3.4::5025::SOCKET"));
    // The "?" must take one character, so at least one has to stand before "::INSTR".
    EXPECT_FALSE(visa_builtin_backend_t::matches("?*::INSTR", "::INSTR"));
    // The "*" stands for any run of characters, here "x::INSTR"; it does not repeat the character
    // before it.
    EXPECT_TRUE(visa_builtin_backend_t::matches("tcpip?::*", "TCPIP0::x::INSTR"));
    // Many stars against a long name: answered at once, no exponential backtracking.
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(visa_builtin_backend_t::matches("*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(4000, 'a')));
    EXPECT_LT(t.elapsed(), 1000);
}

TEST(visa_seam, statuses_without_an_instrument)
{
    visa_resource_manager_t manager;
    EXPECT_EQ(backend_name(), "built-in");
    // Being listed does not mean that a name can be opened: the USB name found here is refused
    // with VI_ERROR_RSRC_NFOUND below.
    EXPECT_EQ(manager.find_resources("?*::INSTR"),
              (QVector<QString>{"TCPIP0::127.0.0.1::inst0::INSTR", "USB0::0x1234::0x5678::SN1::INSTR"}));
    EXPECT_TRUE(manager.find_resources("GPIB?*").isEmpty());
    struct row { const char* name; ViStatus status; };
    const row rows[] = {
        {"USB0::0x1234::0x5678::SN1::INSTR", VI_ERROR_RSRC_NFOUND},
        {"GPIB0::3::INSTR", VI_ERROR_RSRC_NFOUND},
        {"TCPIP0::bad host::INSTR", VI_ERROR_INV_RSRC_NAME},
        {"nonsense", VI_ERROR_INV_RSRC_NAME},
        {"TCPIP0::127.0.0.1::1::SOCKET", VI_ERROR_RSRC_NFOUND},  // nothing listens
    };
    for (const row& r : rows) {
        // Starting from 99 shows that a failed viOpen sets the handle to 0 and does not merely
        // leave it alone.
        ViSession vi = 99;
        EXPECT_EQ(viOpen(manager.session(), r.name, VI_NO_LOCK, 500, &vi), r.status) << r.name;
        EXPECT_EQ(vi, 0u) << r.name;
    }
    visa_resource_t closed("TCPIP0::127.0.0.1::1::SOCKET", &manager);
    EXPECT_FALSE(closed.open(VI_NO_LOCK, 500));
    EXPECT_EQ(closed.write(QByteArray("x")), 0u);  // closed: no call, no output
    // Closing a resource that never opened counts as success.
    EXPECT_TRUE(closed.close());
    visa_resource_t orphan("TCPIP0::127.0.0.1::inst0::INSTR", nullptr);
    EXPECT_FALSE(orphan.open(VI_NO_LOCK, 500));  // its parent is no resource manager
}

TEST(visa_seam, identify_and_download_over_both_links)
{
    fake_instrument_process_t fake({"--max-recv", "4096", "--idn", "Tarvex Labs,FAKE-SG1,0001,1.0"});
    ASSERT_TRUE(fake.ready());
    visa_resource_manager_t manager;
    for (const QString& name : {fake.vxi11_resource(), fake.socket_resource(), fake.hislip_resource()}) {
        // Adds the resource name to any failure message, since the same checks run for three
        // links.
        SCOPED_TRACE(name.toStdString());
        visa_resource_t r(name, &manager);
        ASSERT_TRUE(r.open(VI_NO_LOCK, 2000));
        EXPECT_EQ(r.idn(), "Tarvex Labs,FAKE-SG1,0001,1.0");
        EXPECT_TRUE(r.open(VI_NO_LOCK, 2000));  // already open: no second query
        // 100003 is no multiple of 4096, so equal pieces of that size would leave a short last one
        // of 1699 bytes.
        const QByteArray payload = payload_of(100003);
        // The socket form is longer: 5 bytes of "IQDA ", 8 of "#6100003", the payload and a line
        // feed make 100017, against 100008 on the other links.
        const QByteArray message = com_main_t::download_message(payload, r.is_socket());
        uint64_t last_done = 0;
        int reports = 0;
        // The callback holds references to locals of this loop pass, and its total is this
        // message's size. It is therefore removed before the queries below, whose own writes would
        // not fit these checks.
        r.set_progress([&](uint64_t done, uint64_t total) {
            EXPECT_GE(done, last_done);
            EXPECT_EQ(total, static_cast<uint64_t>(message.size()));
            last_done = done;
            ++reports;
        });
        EXPECT_EQ(r.write(message), static_cast<u32>(message.size()));
        // The fake counts and checksums the samples alone, without the command or block header, so
        // both are compared with payload and not with message.
        const fake_download_t got = fake.next_download(5000);
        EXPECT_EQ(got.bytes, payload.size());
        EXPECT_EQ(got.crc, crc_of(payload));
        EXPECT_EQ(last_done, static_cast<uint64_t>(message.size()));
        r.set_progress(nullptr);
        // Confirmed as an instrument confirms: operation complete, an empty error queue.
        EXPECT_EQ(r.query("*OPC?").trimmed(), "1");
        EXPECT_EQ(r.query("SYST:ERR?").trimmed(), "0,\"No error\"");
        EXPECT_GE(reports, 1);
        EXPECT_TRUE(r.close());
        EXPECT_TRUE(r.idn().isEmpty());  // stored, but not shown while closed
    }
}

TEST(visa_seam, long_answers_partial_writes_and_small_pieces)
{
    const QString idn = QString(599, 'x');
    fake_instrument_process_t fake({"--max-recv", "1024", "--partial", "--idn", idn});
    ASSERT_TRUE(fake.ready());
    visa_resource_manager_t manager;
    visa_resource_t r(fake.vxi11_resource(), &manager);
    ASSERT_TRUE(r.open(VI_NO_LOCK, 2000));
    EXPECT_EQ(r.idn(), idn);  // 600 bytes with the line feed: three reads, one answer
    const QByteArray payload = payload_of(20000);
    // The return value counts the five bytes of "IQDA " as well; the download below counts only
    // the 20000 samples.
    EXPECT_EQ(r.write(QByteArray("IQDA ") + payload), 20005u);
    const fake_download_t got = fake.next_download(5000);
    EXPECT_EQ(got.bytes, 20000);
    EXPECT_EQ(got.crc, crc_of(payload));
    EXPECT_TRUE(r.read().isEmpty());  // nothing to answer: a timeout, not stale bytes
}

TEST(visa_seam, a_stalled_or_vanishing_instrument_fails_within_the_timeout)
{
    visa_resource_manager_t manager;
    {
        fake_instrument_process_t stall({"--stall"});
        ASSERT_TRUE(stall.ready());
        visa_resource_t r(stall.vxi11_resource(), &manager);
        // Either result of open is accepted, as long as no identity is shown; the next line
        // requires that the session stays open without one.
        ASSERT_FALSE(r.open(VI_NO_LOCK, 2000) && !r.idn().isEmpty());  // *IDN? is never answered
        ASSERT_TRUE(r.is_open());
        r.set_timeout(300);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(r.write(QByteArray("IQDA abc")), 0u);
        // The bound is far above the 300 ms timeout, so a slow machine passes but a write that
        // hangs does not.
        EXPECT_LT(t.elapsed(), 5000);
    }
    {
        fake_instrument_process_t vanish({"--max-recv", "4096", "--drop-after", "10000"});
        ASSERT_TRUE(vanish.ready());
        visa_resource_t r(vanish.vxi11_resource(), &manager);
        ASSERT_TRUE(r.open(VI_NO_LOCK, 2000));
        QElapsedTimer t;
        t.start();
        // The connection drops partway through 50005 bytes, and the write reports 0, not the part
        // already sent.
        EXPECT_EQ(r.write(QByteArray("IQDA ") + payload_of(50000)), 0u);
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_TRUE(r.close());
    }
}

TEST(visa_seam, a_strict_socket_instrument_needs_line_feeds_and_a_block)
{
    fake_instrument_process_t fake;
    ASSERT_TRUE(fake.ready());
    visa_resource_manager_t manager;
    visa_resource_t r(fake.socket_resource(), &manager);
    ASSERT_TRUE(r.open(VI_NO_LOCK, 2000));
    EXPECT_EQ(r.idn(), "Tarvex Labs,FAKE-SG1,0001,1.0");  // "*IDN?" went out with its line feed
    // In "#15" the 1 says that one length digit follows and the 5 is the payload's length, so the
    // line feed inside is data and only the last one ends the command.
    EXPECT_EQ(com_main_t::download_message("ab\ncd", true), QByteArray("IQDA #15ab\ncd\n"));
    EXPECT_EQ(com_main_t::download_message("ab\ncd", false), QByteArray("IQDA ab\ncd"));
    EXPECT_EQ(com_main_t::download_message(QByteArray(), true), QByteArray("IQDA #10\n"));

    // Unframed samples are cut at their first line-feed byte and the rest run as commands:
    // no download, and the instrument says so.
    r.set_timeout(500);
    EXPECT_EQ(r.write(QByteArray("IQDA ab\ncd\n")), 11u);
    // The answer shows that the instrument has worked through the earlier lines, so both errors
    // are queued before they are read, oldest first.
    EXPECT_EQ(r.query("*OPC?").trimmed(), "1");
    EXPECT_EQ(r.query("SYST:ERR?").trimmed(), "-104,\"Data type error\"");
    EXPECT_EQ(r.query("SYST:ERR?").trimmed(), "-113,\"Undefined header\"");
    // A byte count of -1 means that no download came within the 300 ms.
    EXPECT_EQ(fake.next_download(300).bytes, -1);
    // A command without its line feed never runs.
    EXPECT_EQ(r.write(QByteArray("*IDN?")), 5u);
    EXPECT_TRUE(r.read().isEmpty());
    EXPECT_EQ(r.last_error(), "timeout after 0.5 s");
}

TEST(visa_seam, hislip_sizes_errors_and_dropped_channels)
{
    visa_resource_manager_t manager;
    {
        // A server that takes 4 KiB messages (header counted) gets 13 MB whole.
        fake_instrument_process_t fake({"--hislip-max", "4096"});
        ASSERT_TRUE(fake.ready());
        visa_resource_t r(fake.hislip_resource(), &manager);
        ASSERT_TRUE(r.open(VI_NO_LOCK, 2000));
        EXPECT_EQ(r.idn(), "Tarvex Labs,FAKE-SG1,0001,1.0");
        // A HiSLIP header takes 16 bytes, leaving at most 4080 for data: the 13631496 bytes of
        // command and payload need at least 3342 messages.
        const QByteArray payload = payload_of(13 * 1024 * 1024 + 3);
        r.set_timeout(30000);
        EXPECT_EQ(r.write(com_main_t::download_message(payload, false)), static_cast<u32>(payload.size() + 5));
        EXPECT_EQ(r.query("*OPC?").trimmed(), "1");
        const fake_download_t got = fake.next_download(10000);
        EXPECT_EQ(got.link, "hislip");
        EXPECT_EQ(got.bytes, payload.size());
        EXPECT_EQ(got.crc, crc_of(payload));
        EXPECT_EQ(r.query("SYST:ERR?").trimmed(), "0,\"No error\"");  // no message was too large
    }
    {
        // An Error reply: the operation fails with the server's words. The write looks for an
        // Error after it, so a quick server's is said by the write; a slower one's by the query.
        fake_instrument_process_t fake({"--hislip-error"});
        ASSERT_TRUE(fake.ready());
        visa_resource_t r(fake.hislip_resource(), &manager);
        ASSERT_TRUE(r.open(VI_NO_LOCK, 2000));
        // Both outcomes are valid, depending on when the Error arrives; the text checked at the
        // end must be the same.
        const bool written = r.write(QByteArray("IQDA abc")) > 0u;
        if (written) {
            EXPECT_TRUE(r.query("*OPC?").isEmpty());
        }
        EXPECT_TRUE(r.last_error().contains("HiSLIP error 128: waveform memory full")) << r.last_error().toStdString();
    }
    {
        // A FatalError in the middle of a download: the reason is the server's, not a lost
        // connection or a timeout.
        fake_instrument_process_t fake({"--hislip-fatal-mid-write", "--hislip-max", "4096"});
        ASSERT_TRUE(fake.ready());
        visa_resource_t r(fake.hislip_resource(), &manager);
        // A long timeout, so that a bound generous for a loaded machine still tells the
        // server's refusal from a wait for the deadline.
        ASSERT_TRUE(r.open(VI_NO_LOCK, 10000));
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(r.write(com_main_t::download_message(payload_of(1 << 20), false)), 0u);
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_TRUE(r.last_error().contains("HiSLIP fatal error 6: waveform refused: no free memory segment"))
            << r.last_error().toStdString();
    }
    {
        fake_instrument_process_t fake({"--hislip-fatal"});
        ASSERT_TRUE(fake.ready());
        visa_resource_t r(fake.hislip_resource(), &manager);
        // The refusal comes while opening, and its reason must still be readable although no
        // session exists.
        EXPECT_FALSE(r.open(VI_NO_LOCK, 2000));
        EXPECT_EQ(r.last_error(), "HiSLIP fatal error 4: too many clients");
    }
    {
        fake_instrument_process_t fake({"--hislip-drop-async"});
        ASSERT_TRUE(fake.ready());
        visa_resource_t r(fake.hislip_resource(), &manager);
        // The result is ignored because the channel may be dropped during the open or after it;
        // the wait then gives the loss time to arrive.
        r.open(VI_NO_LOCK, 2000);
        QTest::qWait(100);
        // Losing the asynchronous channel alone must fail the write, though data travels on the
        // synchronous one.
        EXPECT_EQ(r.write(QByteArray("IQDA abc")), 0u);
        EXPECT_TRUE(r.last_error().contains("asynchronous channel")) << r.last_error().toStdString();
    }
}
