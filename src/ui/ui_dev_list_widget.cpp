/*
 * Keeps as many rows as the model has devices and lays two labels over them, one for waiting and
 * one for an empty list. On sig_update_ui, refresh adds or drops rows at the end and then hands
 * each row its device, so a row is not tied to one instrument for life. Changes to a single device
 * bypass this class, as the rows listen for them directly.
 */
#include "ui_dev_list_widget.h"

#include <QLabel>
#include <QListWidgetItem>

#include "ui_dev_item.h"
#include "ui_devices_model.h"

ui_dev_list_widget_t::ui_dev_list_widget_t(ui_devices_model_t* devices, QWidget* parent)
    : ui_list_widget_t(parent),
      m_devices(devices),
      m_overlay(new QLabel("Updating Devices Information...", this)),
      m_hint(new QLabel("No instruments found.\nClick Add New... to add a network instrument by its address:\n"
                        "an IP address, address:port for a raw socket, or a resource string.",
                        this))
{
    m_overlay->setAlignment(Qt::AlignCenter);
    m_overlay->hide();
    m_hint->setObjectName("DeviceListHint");
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->hide();
    connect(devices, &ui_devices_model_t::sig_update_ui, this, &ui_dev_list_widget_t::refresh);
}

void ui_dev_list_widget_t::show_overlay()
{
    m_overlay->raise();
    m_overlay->setGeometry(rect());
    m_overlay->show();
    _update_hint();
}

void ui_dev_list_widget_t::hide_overlay()
{
    m_overlay->hide();
    _update_hint();
}

void ui_dev_list_widget_t::_update_hint()
{
    m_hint->setGeometry(rect().adjusted(8, 8, -8, -8));
    // isHidden reports an explicit hide, so the answer is right even while the dialog itself is
    // not on screen. That is why show_overlay and hide_overlay change the overlay first and come
    // here afterwards.
    m_hint->setVisible(m_rows.isEmpty() && m_overlay->isHidden());
    m_hint->raise();
}

void ui_dev_list_widget_t::resizeEvent(QResizeEvent* event)
{
    ui_list_widget_t::resizeEvent(event);
    // The labels lie over the list outside any layout, so they must follow its size by hand.
    m_overlay->setGeometry(rect());
    m_hint->setGeometry(rect().adjusted(8, 8, -8, -8));
}

void ui_dev_list_widget_t::_add_row()
{
    // A separator is a list item of its own, placed before each row but the first, so device row i
    // sits at list row 2 * i. _list_row relies on this.
    if (m_separators && !m_rows.isEmpty()) {
        auto* line = new QListWidgetItem(this);
        line->setSizeHint(QSize(1, 1));
        line->setFlags(Qt::NoItemFlags);
        auto* frame = new QFrame;
        frame->setObjectName("SplitLine");
        setItemWidget(line, frame);
    }
    auto* row = new ui_dev_item_t(m_devices);
    auto* item = new QListWidgetItem(this);
    item->setSizeHint(QSize(1, row->height()));
    setItemWidget(item, row);
    // A row that grows (a failure's reason, a progress bar) takes its room in the list.
    connect(row, &ui_dev_item_t::sig_height_changed, this, [item, row] { item->setSizeHint(QSize(1, row->height())); });
    m_rows.append(row);
}

void ui_dev_list_widget_t::_remove_last_row()
{
    ui_dev_item_t* row = m_rows.takeLast();
    // After takeLast the size is the index of the row removed. With three devices it is 2, so list
    // row 4 goes first and then its separator at 3.
    const int at = _list_row(m_rows.size());
    delete takeItem(at);
    // Deleted later, not at once: this can run from the row's own Remove action, whose call is
    // still on the stack.
    row->deleteLater();
    if (m_separators && at > 0)
        delete takeItem(at - 1);  // the separator before it
}

void ui_dev_list_widget_t::refresh()
{
    const QMap<QString, ui_device_model_t>& devices = m_devices->devices();
    while (m_rows.size() < devices.size())
        _add_row();
    while (m_rows.size() > devices.size())
        _remove_last_row();
    // In the order the resources appeared: a row never moves under the mouse (a tick that
    // moved its row could send the next click to another instrument).
    int next = 0;
    // Rows are filled by position. When the first of A, B and C goes, the last row is dropped and
    // the remaining two show B and C.
    for (const QString& name : m_devices->order())
        if (devices.contains(name) && next < m_rows.size())
            m_rows[next++]->show_device(devices[name]);
    _update_hint();
}
