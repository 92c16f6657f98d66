/*
 * Exercises the download dialog and the address dialog through simulated clicks, mostly against a
 * fake instrument running as a separate process, and checks the bytes that reach it by size and
 * CRC. A click goes from the dialog to the worker behind com_main_t, and the outcome returns
 * through ui_devices_model_t into the rows. Results from the worker arrive queued, so the tests
 * start the thread first, wait with wait_for, and stop the thread at the end. The worker and the
 * model are singletons that outlive a dialog, which is why ticks and states can be checked after
 * reopening.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "../tools/fake_instrument/crc32.h"
#include "com_main.h"
#include "fake_instrument_process.h"
#include "ui_check_box.h"
#include "ui_dev_item.h"
#include "ui_dev_list_widget.h"
#include "ui_devices_model.h"
#include "ui_dialog_add_new_resource.h"
#include "ui_dialog_download_waveform_data.h"
#include "ui_editor_hooks.h"
#include "ui_label.h"
#include "ui_line_edit.h"
#include "ui_push_button.h"
#include "ui_radio_button.h"
#include "ui_test_util.h"

namespace {

const QString VXI = "TCPIP0::127.0.0.1::inst0::INSTR";
// Stands for an instrument that is listed but cannot be reached, so a download to it has to end as
// failed.
const QString USB = "USB0::0x1234::0x5678::SN1::INSTR";

// Runs the whole array through in one call from a start value of 0, so the result compares
// directly with the CRC the fake reports.
quint32 crc_of(const QByteArray& b)
{
    return crc32_update(0, reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size()));
}

// Returns nullptr when no row has that name, so callers assert or wait for the row before using
// it. The tests look a row up again for each check instead of keeping the pointer, so they do not
// depend on a row object surviving a list update.
ui_dev_item_t* row_of(ui_dialog_download_waveform_data_t& dialog, const QString& name)
{
    for (ui_dev_item_t* row : dialog.device_list()->rows())
        if (row->resource_name() == name)
            return row;
    return nullptr;
}

// Polls the condition while processing events, which is what lets queued signals from the worker
// reach this thread; a plain sleep would block them. Returns false once ms milliseconds pass
// without success, and callers assert on it so that later steps do not run on a half-finished
// state.
bool wait_for(const std::function<bool()>& done, int ms = 10000)
{
    return QTest::qWaitFor(done, ms);
}

}  // namespace

TEST(download_dialog, address_check)
{
    struct row { const char* text; bool ok; };
    // The cases sit on the edges: 255 passes and 256 fails in an octet, ports 0 and 65536 fail,
    // and a colon with no port fails. "1x2x3x4" catches a pattern whose dot matches any character.
    const row rows[] = {{"localhost", true}, {"LOCALHOST", true}, {"192.168.1.10", true}, {"010.0.0.1", true},
                        {"255.255.255.255", true}, {"256.1.1.1", false}, {"1.2.3", false}, {"1.2.3.4.5", false},
                        {"1x2x3x4", false}, {" 1.2.3.4", false}, {"", false},
                        // A raw socket instrument by address and port, or any network resource string.
                        {"127.0.0.1:5025", true}, {"LocalHost:5025", true}, {"1.2.3.4:0", false},
                        {"1.2.3.4:65536", false}, {"1.2.3.4:", false}, {"256.1.1.1:5025", false},
                        {"TCPIP0::10.0.0.2::5025::SOCKET", true}, {"tcpip::gen.lab::inst0::INSTR", true},
                        {"USB0::1::2::3::INSTR", false}, {"TCPIP0::a b::INSTR", false}};
    for (const row& r : rows)
        EXPECT_EQ(ui_dialog_add_new_resource_t::is_valid_address(r.text), r.ok) << r.text;

    vm_fixture_t fx;
    ui_dialog_add_new_resource_t dialog;
    // Three octets fail the check, so OK must report the error and leave the dialog unaccepted:
    // result() stays 0, where accept() would make it 1.
    dialog.address_edit()->setText("1.2.3");
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    EXPECT_EQ(fx.host.messages, QStringList{"Error: Invalid IP Address."});
    EXPECT_EQ(dialog.result(), 0);
}

// One long scenario whose steps build on each other: the tick and the connection made early on are
// what the later downloads use.
TEST(download_dialog, list_connect_tick_and_download_against_the_fake)
{
    fake_instrument_process_t fake({"--max-recv", "1048576"});
    ASSERT_TRUE(fake.ready());
    vm_fixture_t fx;
    // The current design is downloaded further down, so it is computed first; the large payload
    // test brings its own bytes and skips this.
    fx.vm->compute_now();
    com_main_t::start_thread();
    {
        // The inner scope destroys this dialog before the second one is built, so whatever the
        // second finds was kept outside the widgets.
        ui_dialog_download_waveform_data_t dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Download");
        EXPECT_TRUE(dialog.device_list()->overlay()->isVisible());
        ASSERT_TRUE(wait_for([&] { return !dialog.device_list()->overlay()->isVisible(); }));
        ASSERT_NE(row_of(dialog, VXI), nullptr);
        ASSERT_NE(row_of(dialog, USB), nullptr);
        EXPECT_FALSE(dialog.download_button()->isEnabled());
        // "Unknow" is the text the label really shows, so this check has to keep that spelling.
        EXPECT_TRUE(row_of(dialog, VXI)->idn_label()->full_text().contains("Unknow"));

        // Add New...: the address from the dialog becomes a row.
        ui_editor_hooks_t::address_dialog() = [](QWidget*, QString& a) {
            a = "localhost";
            return true;
        };
        QTest::mouseClick(dialog.add_button(), Qt::LeftButton);
        // The address was entered as "localhost" but is listed in capitals, and the lookups below
        // need that form.
        ASSERT_TRUE(wait_for([&] { return row_of(dialog, "LOCALHOST") != nullptr; }));

        // Ticking an unconnected device does not enable Download, and the dialog says why;
        // connecting it does.
        EXPECT_EQ(dialog.summary_label()->text(), "Tick the instruments to download to.");
        click_check(row_of(dialog, VXI)->tick_box());
        EXPECT_FALSE(dialog.download_button()->isEnabled());
        EXPECT_TRUE(dialog.summary_label()->text().startsWith("Download needs a connected instrument: " + VXI + " is not"));
        QTest::mouseDClick(row_of(dialog, VXI), Qt::LeftButton);
        // Checked without waiting: the row has to change on the double click itself, before the
        // worker's answer can be delivered.
        EXPECT_TRUE(row_of(dialog, VXI)->idn_label()->full_text().contains("Connecting device"));
        ASSERT_TRUE(wait_for([&] { return row_of(dialog, VXI)->idn_label()->full_text().contains("FAKE-SG1"); }));
        EXPECT_TRUE(dialog.download_button()->isEnabled());
        EXPECT_EQ(dialog.summary_label()->text(), "To 1 instrument.");
        // Rows keep their places whatever is ticked or connected.
        QStringList before;
        for (ui_dev_item_t* row : dialog.device_list()->rows())
            before << row->resource_name();
        // Calls the model's slot directly in this thread, so the rows can be compared straight
        // away with no wait.
        ui_devices_model_t::instance()->on_list_resources({USB, VXI, "LOCALHOST"});
        QStringList after;
        for (ui_dev_item_t* row : dialog.device_list()->rows())
            after << row->resource_name();
        EXPECT_EQ(after, before);
        // Renamed: the user's name beside the address, kept; removed: gone from the list.
        ui_devices_model_t::instance()->set_alias("LOCALHOST", "Bench SG");
        EXPECT_EQ(row_of(dialog, "LOCALHOST")->name_label()->full_text(), "Bench SG (LOCALHOST)");
        EXPECT_EQ(ui_devices_model_t::instance()->alias("LOCALHOST"), "Bench SG");
        ui_devices_model_t::instance()->set_alias("LOCALHOST", "");
        // The worker's lists, received in this thread.
        QObject receiver;
        std::vector<QVector<QString>> listed;
        QObject::connect(com_main_t::instance(), &com_main_t::sig_list_resources, &receiver,
                         [&listed](QVector<QString> names) { listed.push_back(names); });
        // Triggers the action by its text without opening the menu, so the test depends on the
        // caption "Remove".
        for (QAction* a : row_of(dialog, "LOCALHOST")->menu()->actions())
            if (a->text() == "Remove")
                a->trigger();
        // No wait here either: the row and the model entry go at once, before the worker has
        // published a new list.
        EXPECT_EQ(row_of(dialog, "LOCALHOST"), nullptr);
        EXPECT_FALSE(ui_devices_model_t::instance()->devices().contains("LOCALHOST"));
        // The worker forgot it too: the list it publishes after the removal, and after a
        // fresh look at the resources, leaves it out.
        ASSERT_TRUE(wait_for([&] { return !listed.empty(); }));
        // Remembers how many lists have come so far, so that the wait after the refresh needs a
        // newer one and cannot be satisfied by the list that followed the removal.
        const size_t published = listed.size();
        QMetaObject::invokeMethod(com_main_t::instance(), "update_resource_list", Qt::QueuedConnection);
        ASSERT_TRUE(wait_for([&] { return listed.size() > published; }));
        for (const QVector<QString>& names : listed)
            EXPECT_FALSE(names.contains("LOCALHOST"));
        // The refreshed list has been delivered by now, and it must not bring the removed row
        // back.
        EXPECT_EQ(row_of(dialog, "LOCALHOST"), nullptr);

        // The current design, byte for byte.
        QTest::mouseClick(dialog.download_button(), Qt::LeftButton);
        EXPECT_TRUE(row_of(dialog, VXI)->status_label()->full_text().contains("Downloading"));
        // The test builds the same file from the same view model, because the fake reports a size
        // and a CRC to compare with.
        const QByteArray expected = fx.vm->build_waveform_file("CurrentSettings");
        const fake_download_t got = fake.next_download(10000);
        EXPECT_EQ(got.bytes, expected.size());
        EXPECT_EQ(got.crc, crc_of(expected));
        // A separate wait, since the fake can have all the bytes before the worker's result has
        // come back to the row.
        ASSERT_TRUE(wait_for([&] { return row_of(dialog, VXI)->status_label()->full_text().contains("OK"); }));

        // From File: a .txt gets the header, cancelling sends nothing, unreadable warns.
        QTemporaryDir dir;
        QFile raw(dir.filePath("raw.txt"));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        // This overload of write stops at the first zero byte. The four bytes contain none, so all
        // of them are written, and the same holds for the literal appended to the expected data
        // below.
        raw.write("\x01\x02\x03\x04");
        raw.close();
        click_check(dialog.from_file_button());
        dialog.from_file_button()->setChecked(true);
        // Queues the path that the next file prompt returns. With the queue empty the prompt
        // counts as cancelled, which the second click below relies on.
        fx.host.open_answers << dir.filePath("raw.txt");
        QTest::mouseClick(dialog.download_button(), Qt::LeftButton);
        // The header is built from the bare file name and not the full path, then the file's four
        // bytes follow unchanged.
        const QByteArray with_header = fx.vm->build_waveform_header("raw.txt").toLatin1() + "\x01\x02\x03\x04";
        EXPECT_EQ(fake.next_download(10000).crc, crc_of(with_header));
        QTest::mouseClick(dialog.download_button(), Qt::LeftButton);  // cancelled
        fx.host.open_answers << dir.filePath("missing.ARB");
        QTest::mouseClick(dialog.download_button(), Qt::LeftButton);
        // Three clicks, one message: neither the good file nor the cancelled prompt may raise any,
        // so the single entry belongs to the missing file.
        ASSERT_EQ(fx.host.messages.size(), 1);
        EXPECT_TRUE(fx.host.messages[0].startsWith("Warning: Cannot read file"));

        // A device that cannot be reached fails in its row.
        click_check(row_of(dialog, USB)->tick_box());
        // Back to the current design, as the file option would ask for a path again and no answer
        // is queued.
        dialog.current_setting_button()->setChecked(true);
        QTest::mouseClick(dialog.download_button(), Qt::LeftButton);
        ASSERT_TRUE(wait_for([&] { return row_of(dialog, USB)->status_label()->full_text().contains("Failed"); }));
    }
    // Reopened: ticks and states are still there.
    ui_dialog_download_waveform_data_t again;
    ASSERT_TRUE(wait_for([&] { return !again.device_list()->overlay()->isVisible(); }));
    // Read from the model and not from the widgets, because it is the model that carries ticks and
    // states from one dialog to the next.
    EXPECT_TRUE(ui_devices_model_t::instance()->devices().value(VXI).selected);
    EXPECT_EQ(ui_devices_model_t::instance()->devices().value(USB).downloadStatus, DOWNLOAD_FAILED);
    com_main_t::stop_thread();
}

TEST(download_dialog, an_empty_list_says_how_to_add_an_instrument)
{
    vm_fixture_t fx;
    com_main_t::start_thread();
    ui_dialog_download_waveform_data_t dialog;
    dialog.show();
    EXPECT_FALSE(dialog.device_list()->hint()->isVisible());  // still looking
    ASSERT_TRUE(wait_for([&] { return !dialog.device_list()->overlay()->isVisible(); }));
    EXPECT_FALSE(dialog.device_list()->hint()->isVisible());  // the configured instruments are listed
    // Hands the model an empty list directly, as no search is running. The hint belongs to this
    // state alone: not while the overlay shows that a search is under way, and not once a single
    // name is listed.
    ui_devices_model_t::instance()->on_list_resources({});
    EXPECT_TRUE(dialog.device_list()->hint()->isVisible());
    EXPECT_TRUE(dialog.device_list()->hint()->text().contains("Add New..."));
    ui_devices_model_t::instance()->on_list_resources({VXI});
    EXPECT_FALSE(dialog.device_list()->hint()->isVisible());
    com_main_t::stop_thread();
}

TEST(download_dialog, search_lists_what_answers_the_broadcast)
{
    // Tests only whether the variable is set, so its value does not matter. The check comes before
    // anything starts, so a skipped run sends no broadcast and leaves no thread behind.
    if (!qEnvironmentVariableIsSet("TARVEX_NETNS"))
        GTEST_SKIP() << "only inside a private network namespace";
    fake_instrument_process_t fake({"--answer-broadcast"});
    ASSERT_TRUE(fake.ready());
    vm_fixture_t fx;
    com_main_t::start_thread();
    ui_dialog_download_waveform_data_t dialog;
    dialog.show();
    ASSERT_TRUE(wait_for([&] { return !dialog.device_list()->overlay()->isVisible(); }));
    // Attached before the click so that the signal cannot be missed; the count of exactly 1 below
    // would also expose a second one.
    QSignalSpy done(com_main_t::instance(), &com_main_t::sig_discovery_finished);
    QTest::mouseClick(dialog.search_button(), Qt::LeftButton);
    // The button goes off and the overlay changes within the click, which keeps a second search
    // from being started over the first.
    EXPECT_FALSE(dialog.search_button()->isEnabled());
    EXPECT_EQ(dialog.device_list()->overlay()->text(), "Searching for instruments...");
    // The summary and the publish that hides the overlay both arrive queued: wait for both.
    ASSERT_TRUE(wait_for([&] {
        return done.count() == 1 && dialog.search_button()->isEnabled() && !dialog.device_list()->overlay()->isVisible();
    }, 5000));
    EXPECT_TRUE(dialog.search_button()->isEnabled());
    EXPECT_FALSE(dialog.device_list()->overlay()->isVisible());
    EXPECT_NE(row_of(dialog, VXI), nullptr);
    EXPECT_TRUE(dialog.search_button()->toolTip().contains("1 instrument(s) answered"));
    com_main_t::stop_thread();
}

TEST(download_dialog, rows_say_why_a_connection_or_download_failed)
{
    vm_fixture_t fx;
    fx.vm->compute_now();
    com_main_t::start_thread();
    ui_dialog_download_waveform_data_t dialog;
    dialog.show();
    ASSERT_TRUE(wait_for([&] { return !dialog.device_list()->overlay()->isVisible(); }));
    {
        // A socket instrument added as address:port, which refuses the waveform.
        fake_instrument_process_t fake({"--error", "-222,\"Data out of range\""});
        ASSERT_TRUE(fake.ready());
        // The port is known only once the fake runs. The hook below captures this string by value
        // because the hook stays installed after this block has ended.
        const QString added = QString("127.0.0.1:%1").arg(fake.socket_port());
        ui_editor_hooks_t::address_dialog() = [added](QWidget*, QString& a) {
            a = added;
            return true;
        };
        QTest::mouseClick(dialog.add_button(), Qt::LeftButton);
        // The row is listed under the full socket resource string and not under the address:port
        // text that was entered.
        const QString socket = fake.socket_resource();
        ASSERT_TRUE(wait_for([&] { return row_of(dialog, socket) != nullptr; }));
        QTest::mouseDClick(row_of(dialog, socket), Qt::LeftButton);
        ASSERT_TRUE(wait_for([&] { return row_of(dialog, socket)->idn_label()->full_text().contains("FAKE-SG1"); }));
        click_check(row_of(dialog, socket)->tick_box());
        QTest::mouseClick(dialog.download_button(), Qt::LeftButton);
        ASSERT_TRUE(
            wait_for([&] { return row_of(dialog, socket)->status_label()->full_text().contains("Failed"); }));
        EXPECT_TRUE(row_of(dialog, socket)->idn_label()->full_text().contains("Data out of range"));
        EXPECT_EQ(row_of(dialog, socket)->toolTip(), "instrument error: -222,\"Data out of range\"");
        // The whole reason on a line of its own, wrapped, the row grown to hold it.
        EXPECT_TRUE(row_of(dialog, socket)->details_label()->isVisible());
        EXPECT_EQ(row_of(dialog, socket)->details_label()->text(), "instrument error: -222,\"Data out of range\"");
        // 52 is the height of a row without details, as the last test in this file also expects.
        EXPECT_GT(row_of(dialog, socket)->height(), 52);
        // The waveform did arrive, so the failure shown above comes from the instrument's error
        // answer and not from a broken transfer.
        EXPECT_GT(fake.next_download(2000).bytes, 0);
        // A second click takes the tick off again, since this instrument goes away at the end of
        // the block.
        click_check(row_of(dialog, socket)->tick_box());
    }
    {
        // A peer that answers with the wrong transaction ids: back to "Unknow" within the
        // open timeout, with the reason.
        fake_instrument_process_t peer({"--mode", "wrong-xid"}, TARVEX_HOSTILE_INSTRUMENT_PATH);
        ASSERT_TRUE(peer.ready());
        QElapsedTimer t;
        t.start();
        QTest::mouseDClick(row_of(dialog, VXI), Qt::LeftButton);
        ASSERT_TRUE(wait_for([&] { return row_of(dialog, VXI)->idn_label()->full_text().contains("timeout"); }));
        // The open timeout is 2 s, so this leaves another 2 s for the event loop and a slow
        // machine.
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_TRUE(row_of(dialog, VXI)->idn_label()->full_text().contains("Unknow"));
        EXPECT_EQ(row_of(dialog, VXI)->toolTip(), "timeout after 2.0 s");
    }
    com_main_t::stop_thread();
}

TEST(download_dialog, a_large_payload_arrives_whole)
{
    fake_instrument_process_t fake({"--max-recv", "1048576"});
    ASSERT_TRUE(fake.ready());
    vm_fixture_t fx;
    com_main_t::start_thread();
    ui_devices_model_t* devices = ui_devices_model_t::instance();
    QSignalSpy progress(com_main_t::instance(), &com_main_t::sig_download_progress);
    // Talks to the worker directly, with no dialog involved. The slot is found by name at run
    // time, so renaming it or changing its argument types breaks this call without a compile
    // error.
    QMetaObject::invokeMethod(com_main_t::instance(), "add_tcpip_inst_res", Qt::QueuedConnection,
                              Q_ARG(QString, "127.0.0.1"));
    ASSERT_TRUE(wait_for([&] { return devices->devices().contains(VXI); }));
    // 13 MiB is 13631488 bytes, thirteen times the 1048576 passed as --max-recv.
    QByteArray payload(13 * 1024 * 1024, '\0');
    // The product wraps modulo 2^32 and its top byte is kept: i = 0, 1, 2, 3 gives 0, 158, 60,
    // 218. Neighbouring bytes differ, so a lost, repeated or swapped piece would show up in the
    // CRC.
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>((i * 2654435761u) >> 24);
    // The dialog would normally bring the row into this state; here the test does it before
    // queueing the download.
    devices->set_downloading(VXI);
    QMetaObject::invokeMethod(com_main_t::instance(), "download_waveform_data_to_inst", Qt::QueuedConnection,
                              Q_ARG(QString, VXI), Q_ARG(QByteArray, payload));
    const fake_download_t got = fake.next_download(60000);
    EXPECT_EQ(got.bytes, payload.size());
    EXPECT_EQ(got.crc, crc_of(payload));
    ASSERT_TRUE(wait_for([&] { return devices->devices().value(VXI).downloadStatus == DOWNLOAD_OK; }, 30000));
    EXPECT_GE(progress.count(), 10);  // a row can show how far it got
    com_main_t::stop_thread();

    // A row shows that share in a bar while the download runs.
    ui_dev_item_t row(devices);
    row.resize(480, 52);
    // A progress of -1 means that no share is known; the bar then gets a maximum of 0, which Qt
    // draws as a busy indicator. With 40 it shows the value 40.
    ui_device_model_t d{VXI, "FAKE", true, DOWNLOADING, -1, QString()};
    row.show_device(d);
    EXPECT_TRUE(row.progress_bar()->isVisibleTo(&row));
    EXPECT_EQ(row.progress_bar()->maximum(), 0);  // busy: no share known yet
    d.progress = 40;
    row.show_device(d);
    EXPECT_EQ(row.progress_bar()->value(), 40);
    // Any bar left over from the download has to disappear, and the row must be back at its plain
    // height.
    d.downloadStatus = DOWNLOAD_OK;
    d.progress = -1;
    row.show_device(d);
    EXPECT_FALSE(row.progress_bar()->isVisibleTo(&row));
    EXPECT_EQ(row.height(), 52);
}
