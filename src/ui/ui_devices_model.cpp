#include "ui_devices_model.h"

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
}

QString ui_devices_model_t::status_text(const ui_device_model_t& device)
{
    switch (device.downloadStatus) {
    case DOWNLOAD_NONE: return QString();
    case DOWNLOADING:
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
    for (const QString& name : m_devices.keys())
        if (!resNameList.contains(name))
            m_devices.remove(name);
    for (const QString& name : resNameList)
        if (!m_devices.contains(name))
            m_devices.insert(name, ui_device_model_t{name, QString(), false, DOWNLOAD_NONE, -1, QString()});
    emit sig_update_ui();
}

void ui_devices_model_t::on_resource_info(QString resName, QString idn)
{
    if (!m_devices.contains(resName))
        m_devices.insert(resName, ui_device_model_t{resName, QString(), false, DOWNLOAD_NONE, -1, QString()});
    m_devices[resName].idn = idn;
    if (!idn.isEmpty())
        m_devices[resName].error.clear();
    emit sig_update_dev_info(m_devices[resName]);
}

void ui_devices_model_t::on_download_result(QString resName, bool successed)
{
    if (!m_devices.contains(resName))
        return;
    ui_device_model_t& d = m_devices[resName];
    d.downloadStatus = successed ? DOWNLOAD_OK : DOWNLOAD_FAILED;
    d.progress = -1;
    if (successed)
        d.error.clear();
    emit sig_update_dev_info(d);
}

void ui_devices_model_t::on_download_progress(QString resName, int percent)
{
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
    m_devices[resName].progress = -1;
    m_devices[resName].error.clear();
    emit sig_update_dev_info(m_devices[resName]);
}

void ui_devices_model_t::set_selected(const QString& resName, bool selected)
{
    if (!m_devices.contains(resName))
        return;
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
}
