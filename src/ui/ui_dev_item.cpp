#include "ui_dev_item.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "com_main.h"
#include "ui_check_box.h"
#include "ui_label.h"

namespace {
constexpr int ANY_HEIGHT = 16777215;
}

ui_dev_item_t::ui_dev_item_t(ui_devices_model_t* devices, QWidget* parent)
    : QFrame(parent),
      m_devices(devices),
      m_name(new ui_label_t("Resource Name")),
      m_status(new ui_label_t),
      m_idn(new ui_label_t("IDN")),
      m_tick(new ui_check_box_t)
{
    setFixedHeight(52);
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

    connect(devices, &ui_devices_model_t::sig_update_dev_info, this, [this](const ui_device_model_t& d) {
        if (d.resName == resource_name())
            show_device(d);
    });
    connect(this, &ui_dev_item_t::sig_connect_resource, com_main_t::instance(), &com_main_t::connect_resource);
    connect(m_tick, &QAbstractButton::clicked, this,
            [this](bool on) { m_devices->set_selected(resource_name(), on); });
}

QString ui_dev_item_t::resource_name() const
{
    return m_name->full_text();
}

QString ui_dev_item_t::idn_text(const QString& idn)
{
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
    m_name->set_text(device.resName);
    // Why the last connection or download failed leads the second line, which has the row's
    // whole width; the row's tool tip holds all of it.
    const QString idn = idn_text(device.idn);
    m_idn->set_text(device.error.isEmpty() ? idn : error_text(device.error) + " " + idn);
    m_tick->setChecked(device.selected);
    if (device.downloadStatus >= DOWNLOAD_NONE && device.downloadStatus <= DOWNLOAD_FAILED)
        m_status->set_text(ui_devices_model_t::status_text(device));
    setToolTip(device.error);
}

void ui_dev_item_t::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_idn->set_text(connecting_text());
    emit sig_connect_resource(resource_name());
    QFrame::mouseDoubleClickEvent(event);
}
