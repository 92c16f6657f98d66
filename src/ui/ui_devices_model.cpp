/*
 * Holds one record per instrument and turns the worker's reports and the user's actions into
 * changes of those records. m_devices finds a record by resource name and m_order gives the
 * display order; both must hold the same names, so code that adds or removes a device has to touch
 * both. Three signals tell the dialog what to redraw: sig_update_ui when the set of devices may
 * have changed, sig_update_dev_info for one record, and sig_update_download_status when the
 * conditions for a download may have changed.
 */
#include "ui_devices_model.h"

#include <QSettings>
#include <algorithm>

#include "com_main.h"

ui_devices_model_t* ui_devices_model_t::instance()
{
    static ui_devices_model_t* model = new ui_devices_model_t();  // lives until process exit
    return model;
}

ui_devices_model_t::ui_devices_model_t()
{
    com_main_t* worker = com_main_t::instance();
    connect(worker, &com_main_t::sig_list_resources, this, &ui_devices_model_t::on_list_resources);
    connect(worker, &com_main_t::sig_update_resource_info, this, &ui_devices_model_t::on_resource_info);
    connect(worker, &com_main_t::sig_download_data_to_inst_callback, this, &ui_devices_model_t::on_download_result);
    connect(worker, &com_main_t::sig_download_progress, this, &ui_devices_model_t::on_download_progress);
    connect(worker, &com_main_t::sig_resource_error, this, &ui_devices_model_t::on_resource_error);
    connect(this, &ui_devices_model_t::sig_remove_resource, worker, &com_main_t::remove_resource);
}

QString ui_devices_model_t::alias(const QString& resName) const
{
    // The aliases share one settings key, as a map from resource name to alias; a resource without
    // one gives an empty string.
    return QSettings("Tarvex", "Tarvex").value("devices/aliases").toMap().value(resName).toString();
}

// Rewrites the whole map with one entry changed. The alias is stored whether or not the device is
// listed, and a device leaving the list does not erase it, so it applies again when the resource
// returns. The row is told only if there is a record to show.
void ui_devices_model_t::set_alias(const QString& resName, const QString& alias)
{
    QSettings settings("Tarvex", "Tarvex");
    QVariantMap aliases = settings.value("devices/aliases").toMap();
    if (alias.trimmed().isEmpty())
        aliases.remove(resName);
    else
        aliases.insert(resName, alias.trimmed());
    settings.setValue("devices/aliases", aliases);
    if (m_devices.contains(resName))
        emit sig_update_dev_info(m_devices[resName]);
}

void ui_devices_model_t::remove(const QString& resName)
{
    m_devices.remove(resName);
    m_order.removeAll(resName);
    emit sig_update_ui();
    emit sig_update_download_status();
    emit sig_remove_resource(resName);
}

QString ui_devices_model_t::status_text(const ui_device_model_t& device)
{
    switch (device.downloadStatus) {
    case DOWNLOAD_NONE: return QString();
    case DOWNLOADING:
        // Only 0 to 99 is shown as a number; -1 (unknown) and 100 both give the plain text.
        if (device.progress >= 0 && device.progress < 100)
            return QString("<span style='color:#197DDF;'>[Downloading... %1%]</span>").arg(device.progress);
        return "<span style='color:#197DDF;'>[Downloading...]</span>";
    case DOWNLOAD_OK: return QString::fromUtf8("<span style='color:#3c3;'>[Download OK (\u221a)]</span>");
    case DOWNLOAD_FAILED: return QString::fromUtf8("<span style='color:red;'>[Download Failed (\u00d7)]</span>");
    default: return QString();
    }
}

void ui_devices_model_t::on_list_resources(QVector<QString> resNameList)
{
    // Merges the report instead of replacing the records, so devices still present keep their
    // tick, identification and state. With the order A, B, C and a report of C, D, A, B is dropped
    // and D appended, giving A, C, D. A name repeated in the report is added once. keys() returns
    // a copy, so removing inside the loop does not disturb it.
    for (const QString& name : m_devices.keys())
        if (!resNameList.contains(name))
            m_devices.remove(name);
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                 [&](const QString& name) { return !m_devices.contains(name); }),
                  m_order.end());
    for (const QString& name : resNameList)
        if (!m_devices.contains(name))
            m_devices.insert(name, ui_device_model_t{name, QString(), false, DOWNLOAD_NONE, -1, QString()});
    for (const QString& name : resNameList)
        if (!m_order.contains(name))
            m_order.append(name);
    emit sig_update_ui();
    emit sig_update_download_status();
}

void ui_devices_model_t::on_resource_info(QString resName, QString idn)
{
    // An identification can come for a resource no listing has named; it then gets a fresh record
    // at the end of the order.
    if (!m_devices.contains(resName)) {
        m_devices.insert(resName, ui_device_model_t{resName, QString(), false, DOWNLOAD_NONE, -1, QString()});
        m_order.append(resName);
    }
    m_devices[resName].idn = idn;
    // An empty identification means not connected, so the reason for the last failure stays on
    // show.
    if (!idn.isEmpty())
        m_devices[resName].error.clear();
    emit sig_update_dev_info(m_devices[resName]);
    emit sig_update_download_status();  // a connection may make Download possible
}

void ui_devices_model_t::on_download_result(QString resName, bool successed)
{
    if (!m_devices.contains(resName))
        return;
    ui_device_model_t& d = m_devices[resName];
    d.downloadStatus = successed ? DOWNLOAD_OK : DOWNLOAD_FAILED;
    d.progress = -1;
    // A failure leaves error alone, because its wording arrives separately through
    // on_resource_error. set_downloading cleared the field at the start, so an old reason does not
    // linger.
    if (successed)
        d.error.clear();
    emit sig_update_dev_info(d);
}

void ui_devices_model_t::on_download_progress(QString resName, int percent)
{
    // Progress that arrives after the result is dropped; otherwise it would overwrite the -1 that
    // a finished download leaves behind.
    if (!m_devices.contains(resName) || m_devices[resName].downloadStatus != DOWNLOADING)
        return;
    m_devices[resName].progress = percent;
    emit sig_update_dev_info(m_devices[resName]);
}

void ui_devices_model_t::set_downloading(const QString& resName)
{
    if (!m_devices.contains(resName))
        return;
    m_devices[resName].downloadStatus = DOWNLOADING;
    // Unknown until the first report, which the row shows as a busy bar.
    m_devices[resName].progress = -1;
    m_devices[resName].error.clear();
    emit sig_update_dev_info(m_devices[resName]);
}

void ui_devices_model_t::set_selected(const QString& resName, bool selected)
{
    if (!m_devices.contains(resName))
        return;
    // The signal below makes the row set its tick again; as that emits no clicked, the round ends
    // there.
    m_devices[resName].selected = selected;
    emit sig_update_dev_info(m_devices[resName]);
    emit sig_update_download_status();
}

void ui_devices_model_t::on_resource_error(QString resName, QString reason)
{
    if (!m_devices.contains(resName))
        return;
    m_devices[resName].error = reason;
    emit sig_update_dev_info(m_devices[resName]);
    emit sig_update_download_status();
}
