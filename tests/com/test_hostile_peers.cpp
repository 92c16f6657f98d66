// The instrument link against peers that break the protocol: each ends within its deadline
// with a reason in words, memory stays bounded, and the worker thread stops within seconds
// while a peer stalls.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "com_main.h"
#include "fake_instrument_process.h"
#include "visa_resource.h"
#include "visa_resource_manager.h"

namespace {

// Resident memory of this process in MB.
long resident_mb()
{
    // Takes the number from a line such as "VmRSS:   20480 kB": mid(6) drops the label, the first
    // word after trimming is 20480, and dividing by 1024 gives 20. The result is 0 if the file or
    // the line is missing.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    return 0;
}

// The same process wrapper around a different executable, with the misbehaviour picked by mode.
struct hostile_t : fake_instrument_process_t {
    explicit hostile_t(const QString& mode)
        : fake_instrument_process_t({"--mode", mode}, TARVEX_HOSTILE_INSTRUMENT_PATH)
    {
    }
};

}  // namespace

// Runs one table through one procedure: start a peer, open a resource on the link named in the
// row, then check the outcome, the time taken, the reason and the memory.
TEST(hostile_peers, each_fails_within_its_deadline_with_bounded_memory)
{
    enum link_t { VXI11, SOCKET, HISLIP };
    struct row {
        const char* mode;
        link_t link;
        bool opens;       // the link opens, and only the identification fails
        int most_ms;      // the open timeout is 2 s, the identification's 2 s
        const char* why;  // part of the reason given
    };
    // Rows limited to 3500 ms may sit out a 2 s timeout. Those limited to 1000 ms must recognise
    // the bad answer at once, so falling back on the timeout would fail them.
    const row rows[] = {
        {"wrong-xid", VXI11, false, 3500, "timeout after 2.0 s"},
        {"drip", VXI11, false, 3500, "timeout after 2.0 s"},
        {"locked", VXI11, false, 1000, "locked"},
        {"no-reason", VXI11, true, 1000, "broke the protocol"},
        {"endless-read", VXI11, true, 3500, ""},
        {"huge-length", VXI11, true, 1000, "broke the protocol"},
        {"huge-record", VXI11, true, 1000, "broke the protocol"},
        {"long-reply", VXI11, true, 1000, "broke the protocol"},
        {"stream", SOCKET, true, 3500, ""},
        // HiSLIP: each phase of opening names itself, the server's words come whole or cut.
        {"hs-prologue", HISLIP, false, 1000, "the answer to Initialize is not HiSLIP"},
        {"hs-silent", HISLIP, false, 3500, "no answer to AsyncInitialize (timeout after 2.0 s)"},
        {"hs-fatal-long", HISLIP, false, 1000, "HiSLIP fatal error 4: too many clients xxx"},
        {"hs-max0", HISLIP, false, 1000, "server maximum message size 0 is unusable"},
        {"hs-huge", HISLIP, true, 1000, "broke the protocol"},
    };
    visa_resource_manager_t manager;
    // Measured once before the loop, so the 64 MB allowed below covers the growth over all the
    // rows together and not for each peer.
    const long before = resident_mb();
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        // Declared before the resource and so destroyed after it: the resource closes its link
        // while the peer still exists.
        hostile_t peer(r.mode);
        ASSERT_TRUE(peer.ready());
        visa_resource_t resource(r.link == SOCKET   ? peer.socket_resource()
                                 : r.link == HISLIP ? peer.hislip_resource()
                                                    : peer.vxi11_resource(),
                                 &manager);
        QElapsedTimer t;
        t.start();
        // Opening also asks for the identification. Where that alone fails, open still returns
        // true, and the empty idn together with last_error tells the caller.
        EXPECT_EQ(resource.open(tarvex_visa::VI_NO_LOCK, 2000), r.opens);
        EXPECT_LT(t.elapsed(), r.most_ms);
        EXPECT_TRUE(resource.idn().isEmpty());
        EXPECT_FALSE(resource.last_error().isEmpty());
        EXPECT_TRUE(resource.last_error().contains(r.why)) << resource.last_error().toStdString();
        EXPECT_LT(resource.last_error().size(), 5000);  // a long text is cut
        // A reason must not begin with a bare number: "-5 failed" would match the pattern, while
        // "HiSLIP fatal error 4" does not, because its digit comes after words.
        EXPECT_FALSE(resource.last_error().contains(QRegularExpression("^-?\\d"))) << resource.last_error().toStdString();
        // Two limits can end these replies, the size cap or the 2 s timeout. Which comes first
        // depends on how fast the data flows, so either text is accepted.
        if (QString(r.mode) == "endless-read" || QString(r.mode) == "stream") {
            EXPECT_TRUE(resource.last_error().contains("longer than 1048576 bytes") ||
                        resource.last_error().contains("timeout after 2.0 s"))
                << resource.last_error().toStdString();
        }
        EXPECT_LT(resident_mb() - before, 64);  // nothing sized by the peer
    }
}

// A higher version in the server's answer is no reason to refuse it. The identification is checked
// as well as the opening, to show that messages pass afterwards.
TEST(hostile_peers, a_hislip_server_of_a_later_version_speaks_1_0)
{
    hostile_t peer("hs-version");  // InitializeResponse names protocol 2.0
    ASSERT_TRUE(peer.ready());
    visa_resource_manager_t manager;
    visa_resource_t resource(peer.hislip_resource(), &manager);
    ASSERT_TRUE(resource.open(tarvex_visa::VI_NO_LOCK, 2000)) << resource.last_error().toStdString();
    EXPECT_EQ(resource.idn(), "Tarvex Labs,HOSTILE-1,0001,1.0");
}

// Works on the worker's slots and signals without any dialog. The spies cover both peers, so the
// count of finished downloads goes to 1 with the first and to 2 with the second.
TEST(hostile_peers, downloads_fail_with_the_reason_and_the_worker_stops_while_a_peer_stalls)
{
    com_main_t* worker = com_main_t::instance();
    // In both signals argument 1 carries the outcome: a success flag here, the reason as text in
    // the one below.
    QSignalSpy done(worker, &com_main_t::sig_download_data_to_inst_callback);
    QSignalSpy errors(worker, &com_main_t::sig_resource_error);
    com_main_t::start_thread();
    QMetaObject::invokeMethod(worker, "add_tcpip_inst_res", Qt::QueuedConnection, Q_ARG(QString, "127.0.0.1"));
    // The worker is a singleton, so its timeout is saved here and put back at the end for the
    // tests that follow.
    const uint32_t base = worker->base_timeout_ms();
    {
        hostile_t peer("aborted");
        ASSERT_TRUE(peer.ready());
        QMetaObject::invokeMethod(worker, "download_waveform_data_to_inst", Qt::QueuedConnection,
                                  Q_ARG(QString, "TCPIP0::127.0.0.1::inst0::INSTR"), Q_ARG(QByteArray, QByteArray(1000, 'x')));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000));
        EXPECT_FALSE(done.last().at(1).toBool());
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.last().at(1).toString().contains("aborted")) << errors.last().at(1).toString().toStdString();
    }
    {
        hostile_t peer("stall-write");
        ASSERT_TRUE(peer.ready());
        // Runs the setter in the worker's thread and waits for it to return, so the new timeout is
        // in force before the next call. A blocking call like this would deadlock if made from the
        // worker's own thread.
        QMetaObject::invokeMethod(worker, [worker] { worker->set_base_timeout_ms(1000); }, Qt::BlockingQueuedConnection);
        // The session to the earlier peer is gone with it: connect to this one.
        QMetaObject::invokeMethod(worker, "connect_resource", Qt::BlockingQueuedConnection,
                                  Q_ARG(QString, "TCPIP0::127.0.0.1::inst0::INSTR"));
        // Started after the connection is made, so that the limit below measures the download
        // alone.
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(worker, "download_waveform_data_to_inst", Qt::QueuedConnection,
                                  Q_ARG(QString, "TCPIP0::127.0.0.1::inst0::INSTR"), Q_ARG(QByteArray, QByteArray(1000, 'x')));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 2; }, 10000));
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_FALSE(done.last().at(1).toBool());
        // The 1000 ms set above appears as "1.0 s", which shows that the write obeyed the changed
        // timeout.
        EXPECT_TRUE(errors.last().at(1).toString().contains("write failed: timeout after 1.0 s"))
            << errors.last().at(1).toString().toStdString();

        // A download that would wait a minute: the program's exit does not wait for it.
        QMetaObject::invokeMethod(worker, [worker] { worker->set_base_timeout_ms(60000); }, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(worker, "download_waveform_data_to_inst", Qt::QueuedConnection,
                                  Q_ARG(QString, "TCPIP0::127.0.0.1::inst0::INSTR"), Q_ARG(QByteArray, QByteArray(1000, 'x')));
        // Gives the worker time to take up the queued download and get stuck in the write;
        // stopping sooner might find it idle and prove nothing.
        QTest::qWait(500);
        t.restart();
        com_main_t::stop_thread();
        // Far below the 60 s timeout, so this holds only if stopping cuts the pending write short.
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_FALSE(com_main_t::thread_instance()->isRunning());
    }
    // A plain call is enough here because the thread has stopped; while it ran, the setter was
    // passed to the worker's thread.
    worker->set_base_timeout_ms(base);
}
