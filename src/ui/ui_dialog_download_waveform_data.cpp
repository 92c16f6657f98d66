/*
 * Sends one block of waveform bytes to the instruments ticked in a table. The rows come from a
 * shared devices model, whose status signal recomputes the Download button and the summary line.
 * Work on the instruments is requested by signals to com_main_t, and its own signals lift the
 * overlay and release the Search button. A download first settles the payload, from the current
 * design or from a chosen file, and only then goes through the ticked rows.
 */
#include "ui_dialog_download_waveform_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "com_main.h"
#include "ui_dev_list_widget.h"
#include "ui_devices_model.h"
#include "ui_editor_hooks.h"
#include "ui_group_box.h"
#include "ui_main_window.h"
#include "ui_push_button.h"
#include "ui_radio_button.h"
#include "vm_file_util.h"
#include "vm_host.h"
#include "vm_main.h"
#include "vm_output_format.h"

namespace {
// Qt's QWIDGETSIZE_MAX (2^24 - 1): given to setFixedHeight() it removes the height limits instead
// of fixing a height, so the layout sizes the title bar buttons.
constexpr int ANY_HEIGHT = 16777215;
}

ui_dialog_download_waveform_data_t::ui_dialog_download_waveform_data_t(QWidget* parent)
    : ui_dialog_base_t("Download", parent),
      m_devices(ui_devices_model_t::instance()),
      m_list(new ui_dev_list_widget_t(m_devices)),
      m_add(new ui_push_button_t("Add New...")),
      m_current(new ui_radio_button_t("Current Setting")),
      m_fromFile(new ui_radio_button_t("From File")),
      m_download(new ui_push_button_t("Download")),
      m_summary(new QLabel)
{
    m_summary->setObjectName("DownloadSummary");
    m_summary->setWordWrap(true);
    auto* devices = new ui_group_box_t(":/image/device_box.svg", "Devices");
    m_add->setObjectName("AddNewResource");
    m_add->setFixedHeight(ANY_HEIGHT);
    m_search = new ui_push_button_t("Search");
    m_search->setObjectName("AddNewResource");  // the same look as its neighbour
    m_search->setFixedHeight(ANY_HEIGHT);
    m_search->setToolTip("Look for instruments on the networks of this computer (VXI-11 broadcast, DNS-SD)");
    devices->title_bar_layout()->addWidget(m_search);
    devices->title_bar_layout()->addSpacing(8);
    devices->title_bar_layout()->addWidget(m_add);
    devices->title_bar_layout()->addSpacing(4);
    auto* list_layout = new QVBoxLayout(devices->body());
    list_layout->setContentsMargins(0, 0, 0, 0);
    list_layout->addWidget(m_list);

    auto* source = new ui_group_box_t(":/image/source.svg", "Data Source");
    auto* choices = new QHBoxLayout(source->body());
    choices->setContentsMargins(0, 0, 0, 0);
    choices->addWidget(m_current);
    choices->addWidget(m_fromFile);
    m_current->setChecked(true);
    m_download->setEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(12);
    outer->addWidget(devices, 1);
    outer->addWidget(source);
    outer->addWidget(m_summary);
    outer->addWidget(m_download);
    resize(500, 440);

    // These connections have to stand before the constructor emits sig_update_dev_info() near its
    // end, or that first request would reach nobody.
    com_main_t* worker = com_main_t::instance();
    connect(m_devices, &ui_devices_model_t::sig_update_download_status, this,
            &ui_dialog_download_waveform_data_t::update_download_enabled);
    connect(this, &ui_dialog_download_waveform_data_t::sig_update_dev_info, worker, &com_main_t::update_resource_list);
    connect(this, &ui_dialog_download_waveform_data_t::sig_add_new_tcpip_resource, worker,
            &com_main_t::add_tcpip_inst_res);
    connect(this, &ui_dialog_download_waveform_data_t::sig_download_waveform_to_inst, worker,
            &com_main_t::download_waveform_data_to_inst);
    connect(worker, &com_main_t::sig_list_resources, this, &ui_dialog_download_waveform_data_t::on_dev_list_changed);
    connect(m_add, &QPushButton::clicked, this, &ui_dialog_download_waveform_data_t::_add_address);
    connect(this, &ui_dialog_download_waveform_data_t::sig_discover_resources, worker, &com_main_t::discover_resources);
    // The button stays disabled until sig_discovery_finished arrives, so a second click cannot
    // start another search while one is running.
    connect(m_search, &QPushButton::clicked, this, [this] {
        m_search->setEnabled(false);
        m_list->overlay()->setText("Searching for instruments...");
        m_list->show_overlay();
        emit sig_discover_resources();
    });
    // The overlay is left up here, with its text set back for the listing; on_dev_list_changed()
    // is what hides it.
    connect(worker, &com_main_t::sig_discovery_finished, this, [this](const QString& summary) {
        m_search->setEnabled(true);
        m_search->setToolTip(summary);
        m_list->overlay()->setText("Updating Devices Information...");
    });
    connect(m_download, &QPushButton::clicked, this, &ui_dialog_download_waveform_data_t::_download);

    m_list->refresh();  // what the table kept from an earlier opening
    emit sig_update_dev_info();
    m_list->show_overlay();
    update_download_enabled();
}

// Splits the ticked devices by identity: an empty idn counts as waiting, a filled one as
// connected. One connected device is enough to enable Download, even beside waiting ones. With A
// connected and B waiting the text is "To 2 instruments; B is not connected and is connected
// first."
void ui_dialog_download_waveform_data_t::update_download_enabled()
{
    QStringList connected, waiting;
    for (const ui_device_model_t& d : m_devices->devices())
        if (d.selected)
            (d.idn.isEmpty() ? waiting : connected) << d.resName;
    m_download->setEnabled(!connected.isEmpty());
    // Never disabled without a word: which ticked row holds it back, and what happens to it.
    QString text;
    if (connected.isEmpty() && waiting.isEmpty())
        text = "Tick the instruments to download to.";
    else if (connected.isEmpty())
        text = QString("Download needs a connected instrument: %1 %2 not connected (double click a row to connect it).")
                   .arg(waiting.join(", "), waiting.size() == 1 ? "is" : "are");
    else if (!waiting.isEmpty())
        text = QString("To %1 instrument%2; %3 %4 not connected and %5 connected first.")
                   .arg(connected.size() + waiting.size())
                   .arg(connected.size() + waiting.size() == 1 ? "" : "s")
                   .arg(waiting.join(", "), waiting.size() == 1 ? "is" : "are", waiting.size() == 1 ? "is" : "are");
    else
        text = QString("To %1 instrument%2.").arg(connected.size()).arg(connected.size() == 1 ? "" : "s");
    m_summary->setText(text);
}

// Answers the worker's sig_list_resources. The Download button is not touched, since it follows
// the model's own signal.
void ui_dialog_download_waveform_data_t::on_dev_list_changed()
{
    m_list->hide_overlay();
}

// The dialog comes from a replaceable hook and fills in the address by reference. Nothing is sent
// unless it returns true, so a cancelled dialog changes nothing.
void ui_dialog_download_waveform_data_t::_add_address()
{
    QString address;
    if (ui_editor_hooks_t::address_dialog()(ui_main_window_t::find(), address))
        emit sig_add_new_tcpip_resource(address);
}

// On a failed open the payload keeps what it held and only the reason is set, so the caller must
// test the result before using the payload.
bool ui_dialog_download_waveform_data_t::file_payload(const QString& path, QByteArray& payload, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    // The suffix is what follows the last dot and is compared with case: "a.b.txt" gets a header
    // built from that file name, while "A.TXT" is sent byte for byte.
    const QByteArray bytes = file.readAll();
    // Only a raw ".txt" sample file (exactly that suffix) needs a header in front.
    if (QFileInfo(path).suffix() == "txt")
        payload = vm_main_t::instance()->build_waveform_header(QFileInfo(path).fileName()).toLatin1() + bytes;
    else
        payload = bytes;
    return true;
}

// Both early returns, for a cancelled choice and for an unreadable file, come before the loop, so
// no device is marked as downloading unless a payload is ready for it.
void ui_dialog_download_waveform_data_t::_download()
{
    vm_main_t* vm = vm_main_t::instance();
    QByteArray payload;
    if (m_current->isChecked()) {
        vm->make_current();  // never the new settings' header over the last Update's samples
        payload = vm->build_waveform_file("CurrentSettings");
    } else {
        const QString path = vm_file_util_t::get_open_file_name(
            vm->host(), "Select Waveform Data File", QString(),
            vm_output_formats_t::filters({vm_output_kind_t::WAVEFORM, vm_output_kind_t::RAW_TXT}));
        if (path.isEmpty())
            return;
        QString reason;
        if (!file_payload(path, payload, reason)) {
            // Sending an empty payload would overwrite the instrument's waveform with nothing.
            vm->host().show_message(vm_host_t::message_t::WARNING,
                                    QString("Cannot read file %1:\n%2.").arg(QDir::toNativeSeparators(path), reason));
            return;
        }
    }
    // Ticked devices that are still waiting for a connection are included too, as the summary
    // announces. Each row is marked before its signal goes out, so the mark cannot overwrite a
    // result reported in answer. The payload is implicitly shared, so several receivers do not
    // mean several copies of the bytes.
    for (const ui_device_model_t& d : m_devices->devices()) {
        if (!d.selected)
            continue;
        m_devices->set_downloading(d.resName);
        emit sig_download_waveform_to_inst(d.resName, payload);
    }
}
