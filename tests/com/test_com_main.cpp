/*
 * Drives the communication worker from the test's thread and checks what its signals report:
 * resource lists, identities, downloads and searches. Requests are queued by slot name to the
 * worker's own thread and signal spies record the answers, so a test has to call sync() or wait
 * for a spy's count before it reads them. Downloads go to a fake instrument process, whose report
 * of bytes and CRC is compared with the payload. The mapping from DNS-SD services to resource
 * strings is checked from a table, without the worker.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "../tools/fake_instrument/crc32.h"
#include "com_main.h"
#include "visa_dnssd.h"
#include "fake_instrument_process.h"

namespace {

// The worker in its own thread, as the program runs it; requests go in queued.
struct worker_fixture_t {
    // Declared before the spies, which are built from it; all of them exist before the constructor
    // body starts the thread, so no early signal is missed, and the destructor stops the thread
    // before they go.
    com_main_t* worker = com_main_t::instance();
    QSignalSpy list{worker, &com_main_t::sig_list_resources};
    QSignalSpy info{worker, &com_main_t::sig_update_resource_info};
    QSignalSpy done{worker, &com_main_t::sig_download_data_to_inst_callback};
    QSignalSpy progress{worker, &com_main_t::sig_download_progress};
    worker_fixture_t() { com_main_t::start_thread(); }
    ~worker_fixture_t() { com_main_t::stop_thread(); }

    // Every request sent so far has been served and its signals delivered here.
    void sync()
    {
        // The empty call queues behind the requests already posted to the worker and returns once
        // it has run, so those are done too. It blocks for good if the worker's loop is not
        // running.
        QMetaObject::invokeMethod(worker, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }

    template <typename... Args>
    void request(const char* slot, Args... args)
    {
        // A queued call copies its arguments, so their types must be known to Qt's meta-type
        // system. A misspelt slot name still compiles; it gives a warning at run time and a signal
        // that never comes.
        QMetaObject::invokeMethod(worker, slot, Qt::QueuedConnection, args...);
    }
};

QStringList names(const QSignalSpy& spy, int at)
{
    QStringList out;
    for (const QString& n : spy.at(at).at(0).value<QVector<QString>>())
        out << n;
    return out;
}

}  // namespace

TEST(com_main, scan_add_and_publish)
{
    worker_fixture_t fx;
    EXPECT_EQ(com_main_t::resource_name_for("LocalHost"), "LOCALHOST");
    EXPECT_EQ(com_main_t::resource_name_for("10.0.0.7"), "TCPIP0::10.0.0.7::inst0::INSTR");
    EXPECT_EQ(com_main_t::resource_name_for("10.0.0.7:5025"), "TCPIP0::10.0.0.7::5025::SOCKET");
    EXPECT_EQ(com_main_t::resource_name_for("TCPIP0::gen::inst1::INSTR"), "TCPIP0::gen::inst1::INSTR");

    fx.request("add_tcpip_inst_res", Q_ARG(QString, "192.0.2.9"));
    fx.request("add_tcpip_inst_res", Q_ARG(QString, "192.0.2.9"));  // twice: published once
    fx.request("add_tcpip_inst_res", Q_ARG(QString, "127.0.0.1"));
    fx.request("add_tcpip_inst_res", Q_ARG(QString, "localhost"));
    fx.sync();
    // Four requests give three signals, as the repeated address publishes nothing. The last list
    // is sorted, not in the order of adding: LOCALHOST was added last and comes first.
    ASSERT_EQ(fx.list.count(), 3);
    EXPECT_EQ(names(fx.list, 2),
              (QStringList{"LOCALHOST", "TCPIP0::127.0.0.1::inst0::INSTR", "TCPIP0::192.0.2.9::inst0::INSTR"}));

    // A scan takes over the added name it also finds; scanned names come first.
    // The scan publishes within its request: waiting for a signal could start after it.
    fx.request("update_resource_list");
    fx.sync();
    ASSERT_EQ(fx.list.count(), 4);
    EXPECT_EQ(names(fx.list, 3), (QStringList{"TCPIP0::127.0.0.1::inst0::INSTR", "USB0::0x1234::0x5678::SN1::INSTR",
                                              "LOCALHOST", "TCPIP0::192.0.2.9::inst0::INSTR"}));
}

TEST(com_main, connect_download_and_failures)
{
    fake_instrument_process_t fake({"--max-recv", "65536"});
    ASSERT_TRUE(fake.ready());
    worker_fixture_t fx;
    fx.request("add_tcpip_inst_res", Q_ARG(QString, "localhost"));
    fx.request("connect_resource", Q_ARG(QString, "LOCALHOST"));
    fx.sync();
    ASSERT_FALSE(fx.info.isEmpty());
    EXPECT_EQ(fx.info.last().at(0).toString(), "LOCALHOST");
    EXPECT_EQ(fx.info.last().at(1).toString(), "Tarvex Labs,FAKE-SG1,0001,1.0");

    // Not connected yet: identified first, then written, then reported.
    fx.request("add_tcpip_inst_res", Q_ARG(QString, "127.0.0.1"));
    QByteArray payload(300000, '\0');
    // 31 is odd, so the low byte of i * 31 takes all 256 values before it repeats: 0, 31, 62 and
    // so on. Zero and newline bytes are thus in the data, and a transfer that treated it as text
    // would show in the length or the CRC.
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 31);
    const QString vxi = "TCPIP0::127.0.0.1::inst0::INSTR";
    fx.sync();  // the publish after adding (with LOCALHOST's identity) is in
    fx.info.clear();
    fx.request("download_waveform_data_to_inst", Q_ARG(QString, vxi), Q_ARG(QByteArray, payload));
    // This spy is not cleared between downloads, so its count is the number finished so far, and
    // each wait below asks for one more: 1, 2, 3, 4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.done.count() >= 1; }, 10000));
    ASSERT_GE(fx.info.count(), 1);
    EXPECT_EQ(fx.info.first().at(0).toString(), vxi);
    EXPECT_EQ(fx.done.last().at(0).toString(), vxi);
    EXPECT_TRUE(fx.done.last().at(1).toBool());
    const fake_download_t got = fake.next_download(5000);
    EXPECT_EQ(got.bytes, payload.size());
    EXPECT_EQ(got.crc, crc32_update(0, reinterpret_cast<const uint8_t*>(payload.constData()), payload.size()));
    EXPECT_EQ(fx.progress.last().at(1).toInt(), 100);

    // An empty payload is the five command bytes alone.
    fx.request("download_waveform_data_to_inst", Q_ARG(QString, vxi), Q_ARG(QByteArray, QByteArray()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.done.count() >= 2; }, 5000));
    EXPECT_TRUE(fx.done.last().at(1).toBool());
    // 0 is a real report here: next_download gives -1 bytes when none arrives in time.
    EXPECT_EQ(fake.next_download(5000).bytes, 0);

    // Unknown, unreachable and unidentified resources all report failure.
    fx.request("download_waveform_data_to_inst", Q_ARG(QString, "TCPIP0::nowhere::INSTR"), Q_ARG(QByteArray, "x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.done.count() >= 3; }, 5000));
    EXPECT_FALSE(fx.done.last().at(1).toBool());
    fx.request("add_tcpip_inst_res", Q_ARG(QString, "127.0.0.2"));
    fx.request("download_waveform_data_to_inst", Q_ARG(QString, "TCPIP0::127.0.0.2::inst0::INSTR"),
               Q_ARG(QByteArray, "x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.done.count() >= 4; }, 10000));
    EXPECT_FALSE(fx.done.last().at(1).toBool());
    EXPECT_TRUE(fx.info.last().at(1).toString().isEmpty());
}

TEST(com_main, stopping_after_the_loop_has_ended_returns)
{
    // At program exit the application's aboutToQuit ends the worker's loop before
    // stop_thread runs; stopping must not wait on that loop any more.
    for (int i = 0; i < 50; ++i) {
        // Each round starts the thread again. quit() only asks the loop to end, so stop_thread may
        // meet it still running or already over; fifty rounds give both a chance.
        com_main_t::start_thread();
        com_main_t::thread_instance()->quit();
        com_main_t::stop_thread();
        ASSERT_FALSE(com_main_t::thread_instance()->isRunning());
    }
}

TEST(com_main, dns_sd_services_become_resource_strings)
{
    using s = visa_dnssd_t::service_t;
    struct row {
        s service;
        const char* resource;
    };
    // An empty string means the service is not used. The port matters even where the name leaves
    // it out: _vxi-11 does not show it yet is refused with port 0. _hislip writes it only when it
    // is not 4880, and _scpi-raw has it in the name.
    const row rows[] = {
        {{"_vxi-11._tcp", "10.0.0.5", 111, ""}, "TCPIP0::10.0.0.5::inst0::INSTR"},
        {{"_lxi._tcp", "10.0.0.5", 80, ""}, "TCPIP0::10.0.0.5::inst0::INSTR"},
        {{"_hislip._tcp", "10.0.0.6", 4880, ""}, "TCPIP0::10.0.0.6::hislip0::INSTR"},
        {{"_hislip._tcp", "10.0.0.6", 4881, ""}, "TCPIP0::10.0.0.6::hislip0,4881::INSTR"},
        {{"_scpi-raw._tcp", "10.0.0.7", 5025, ""}, "TCPIP0::10.0.0.7::5025::SOCKET"},
        {{"_scpi-raw._tcp", "10.0.0.7", 0, ""}, ""},
        {{"_http._tcp", "10.0.0.8", 80, ""}, ""},
        // Addresses and ports no instrument has: never listed, never downloaded to.
        {{"_vxi-11._tcp", "0.0.0.0", 111, ""}, ""},
        {{"_hislip._tcp", "0.0.0.0", 4880, ""}, ""},
        {{"_vxi-11._tcp", "::", 111, ""}, ""},
        {{"_scpi-raw._tcp", "255.255.255.255", 5025, ""}, ""},
        {{"_scpi-raw._tcp", "224.0.0.251", 5025, ""}, ""},
        {{"_vxi-11._tcp", "ff02::1", 111, ""}, ""},
        {{"_vxi-11._tcp", "127.255.255.255", 111, ""}, ""},  // loopback's broadcast
        {{"_hislip._tcp", "10.0.0.6", 0, ""}, ""},
        {{"_vxi-11._tcp", "10.0.0.5", 0, ""}, ""},
        {{"_vxi-11._tcp", "bad host", 111, ""}, ""},  // an announcement never makes a malformed resource
    };
    for (const row& r : rows)
        EXPECT_EQ(visa_dnssd_t::resource_for(r.service), r.resource) << r.service.type << " " << r.service.address;
}

TEST(com_main, a_search_keeps_what_dns_sd_finds_beside_the_configured_resources)
{
    // The broadcast part of a search leaves this machine unless in its own namespace.
    if (!qEnvironmentVariableIsSet("TARVEX_NETNS"))
        GTEST_SKIP() << "only inside a private network namespace";
    // Takes the place of the network browse and is not tied to the fixture, so it has to be set
    // before the request and taken out again at the end of the test.
    visa_dnssd_t::set_browser([](uint32_t, visa_dnssd_t::outcome_t& outcome, std::string&) {
        outcome.found.push_back({"_hislip._tcp", "127.0.0.9", 4880, "sg"});
        outcome.found.push_back({"_scpi-raw._tcp", "127.0.0.9", 5025, "sg"});
        outcome.found.push_back({"_scpi-raw._tcp", "127.0.0.10", 5025, "sg"});  // the same, another interface
        outcome.found.push_back({"_vxi-11._tcp", "0.0.0.0", 111, "trap"});
        outcome.unresolved = 3;
        return true;
    });
    worker_fixture_t fx;
    QSignalSpy done(fx.worker, &com_main_t::sig_discovery_finished);
    QElapsedTimer t;
    t.start();
    fx.request("discover_resources");
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 5000));
    EXPECT_LT(t.elapsed(), 3000);
    const QStringList listed = names(fx.list, fx.list.count() - 1);
    EXPECT_TRUE(listed.contains("TCPIP0::127.0.0.9::hislip0::INSTR")) << listed.join(' ').toStdString();
    EXPECT_TRUE(listed.contains("TCPIP0::127.0.0.9::5025::SOCKET"));
    EXPECT_FALSE(listed.contains("TCPIP0::127.0.0.10::5025::SOCKET"));
    EXPECT_FALSE(listed.contains("TCPIP0::0.0.0.0::inst0::INSTR"));
    EXPECT_TRUE(done.last().at(0).toString().contains(
        "DNS-SD found 3 service(s), 1 not usable (no instrument address or port), 3 could not be resolved in time"))
        << done.last().at(0).toString().toStdString();
    visa_dnssd_t::set_browser(nullptr);
}
