#include "py_result.h"

#include <QJsonDocument>

py_result_t::py_result_t(std::unique_ptr<vm_design_t> computed) : m_design(std::move(computed)) {}

std::string py_result_t::figures_json() const
{
    return QJsonDocument(m_design->report()).toJson(QJsonDocument::Compact).toStdString();
}

std::string py_result_t::header() const
{
    return m_design->header().toStdString();
}

bool py_result_t::write(const std::string& path, std::string& error) const
{
    QString reason;
    // The design never computes again: writing from several threads only reads it.
    const bool ok = m_design->write(QString::fromStdString(path), reason);
    error = reason.toStdString();
    return ok;
}
