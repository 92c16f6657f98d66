/*
 * Draws one instrument as a row of fixed height and turns mouse actions on it into requests. Data
 * comes in through show_device, called by the list or on the model's sig_update_dev_info, and the
 * resource name is the only part of the record kept apart from what the widgets display. Ticks and
 * renames go to the model, which announces the changed record, while a double click goes to
 * com_main_t through sig_connect_resource. Until the first show_device the name is empty and the
 * context menu stays shut.
 */
#include "ui_dev_item.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "com_main.h"
#include "ui_check_box.h"
#include "ui_label.h"

namespace {
constexpr int ANY_HEIGHT = 16777215;
constexpr int ROW_HEIGHT = 52;
}

ui_dev_item_t::ui_dev_item_t(ui_devices_model_t* devices, QWidget* parent)
    : QFrame(parent),
      m_devices(devices),
      m_name(new ui_label_t("Resource Name")),
      m_status(new ui_label_t),
      m_idn(new ui_label_t("IDN")),
      m_tick(new ui_check_box_t),
      m_details(new QLabel),
      m_progress(new QProgressBar)
{
    setFixedHeight(ROW_HEIGHT);
    m_details->setObjectName("DeviceFailure");
    m_details->setStyleSheet("color: #f55;");
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);  // to copy into a report
    m_details->hide();
    m_progress->setObjectName("DeviceProgress");
    m_progress->setRange(0, 100);
    m_progress->setFixedHeight(8);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_idn->set_elide_enabled(true);
    for (ui_label_t* label : {m_name, m_status, m_idn})
        label->setFixedHeight(ANY_HEIGHT);
    m_tick->setFixedWidth(12);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_name);
    top->addWidget(m_status);
    top->addStretch(1);
    top->addWidget(m_tick);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addStretch(1);
    column->addWidget(m_idn);
    column->addWidget(m_progress);
    column->addWidget(m_details);
    _build_menu();

    // The model sends this signal to all rows alike, so each row picks out its own device by name.
    connect(devices, &ui_devices_model_t::sig_update_dev_info, this, [this](const ui_device_model_t& d) {
        if (d.resName == resource_name())
            show_device(d);
    });
    connect(this, &ui_dev_item_t::sig_connect_resource, com_main_t::instance(), &com_main_t::connect_resource);
    // clicked, unlike toggled, is not emitted by setChecked, so show_device can set the tick
    // without reporting it back to the model.
    connect(m_tick, &QAbstractButton::clicked, this,
            [this](bool on) { m_devices->set_selected(resource_name(), on); });
}

QString ui_dev_item_t::resource_name() const
{
    return m_resName;
}

void ui_dev_item_t::_build_menu()
{
    m_menu = new QMenu(this);
    m_menu->addAction("Rename...", this, [this] {
        bool ok = false;
        const QString name = QInputDialog::getText(this, "Rename", QString("A name for %1 (empty for none):").arg(m_resName),
                                                   QLineEdit::Normal, m_devices->alias(m_resName), &ok);
        // ok tells a cancel from an empty name: empty text confirmed with OK clears the alias, a
        // cancel changes nothing.
        if (ok)
            m_devices->set_alias(m_resName, name);
    });
    m_menu->addAction("Remove", this, [this] { m_devices->remove(m_resName); });
}

void ui_dev_item_t::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_resName.isEmpty())
        m_menu->popup(event->globalPos());
}

// Adds room for the optional parts on show to the base height; with only the 8 pixel progress bar
// the row becomes 52 + 8 + 2 = 62. The height is fixed, so a part shown without a call here would
// have to squeeze into the old one.
void ui_dev_item_t::_fit_height()
{
    int h = ROW_HEIGHT;
    // isVisibleTo asks whether the part would show if the row did. isVisible would be false for a
    // row not yet on screen, and the part would get no room.
    if (m_progress->isVisibleTo(this))
        h += m_progress->height() + 2;
    // The reason wraps, so its height depends on the width; at least 300 is assumed for a row that
    // is still narrow.
    if (m_details->isVisibleTo(this))
        h += m_details->heightForWidth(std::max(width(), 300)) + 4;
    // Signalling only a real change spares the list a new layout on each progress report.
    if (h != height()) {
        setFixedHeight(h);
        emit sig_height_changed();
    }
}

QString ui_dev_item_t::idn_text(const QString& idn)
{
    // The label shows rich text, so the identification is escaped; otherwise a "<" or "&" in it
    // would be read as markup.
    if (!idn.isEmpty())
        return QString::fromUtf8("<span style=\"color:#3c3;\">[\u221a]</span> <u style=\"color:#aaa;\">%1.</u>")
            .arg(idn.toHtmlEscaped());
    return "<span style='color:red;'>Unknow</span> <span style=\"color:#888;\">[Double click to connect device]</span>";
}

QString ui_dev_item_t::error_text(const QString& error)
{
    return "<span style='color:red;'>" + error.toHtmlEscaped() + "</span>";
}

QString ui_dev_item_t::connecting_text()
{
    return "<span style=\"color:#0069D9;\">[=]</span> <u style=\"color:#aaa;\">Connecting device, please wait...</u>";
}

void ui_dev_item_t::show_device(const ui_device_model_t& device)
{
    m_resName = device.resName;
    const QString alias = m_devices->alias(device.resName);
    m_name->set_text(alias.isEmpty() ? device.resName : alias + " (" + device.resName + ")");
    // Why the last connection or download failed leads the second line, which has the row's
    // whole width; the whole of it is on a line of its own below, wrapped.
    const QString idn = idn_text(device.idn);
    m_idn->set_text(device.error.isEmpty() ? idn : error_text(device.error) + " " + idn);
    m_details->setText(device.error);
    m_details->setVisible(!device.error.isEmpty());
    m_tick->setChecked(device.selected);
    // A status outside the enum leaves the label as it was.
    if (device.downloadStatus >= DOWNLOAD_NONE && device.downloadStatus <= DOWNLOAD_FAILED)
        m_status->set_text(ui_devices_model_t::status_text(device));
    m_progress->setVisible(device.downloadStatus == DOWNLOADING);
    // A range of 0 to 0 turns a QProgressBar into a busy indicator, so the other branch must
    // restore 0 to 100 before it sets a value.
    if (device.downloadStatus == DOWNLOADING && device.progress < 0) {
        m_progress->setRange(0, 0);  // busy until the first share is known
    } else {
        m_progress->setRange(0, 100);
        m_progress->setValue(std::max(0, device.progress));
    }
    setToolTip(device.error);
    // Comes last because the height depends on which parts were just shown and on the new reason
    // text.
    _fit_height();
}

void ui_dev_item_t::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Immediate feedback; the text stays until the next show_device for this row replaces it.
    m_idn->set_text(connecting_text());
    emit sig_connect_resource(resource_name());
    QFrame::mouseDoubleClickEvent(event);
}
