/*
 * Gives access to a computed design that it owns. The figures are built at the first request and
 * cached, while the header and the files are made anew at each call.
 */
#include "py_result.h"

#include <QJsonDocument>

py_result_t::py_result_t(std::unique_ptr<vm_design_t> computed) : m_design(std::move(computed)) {}

const std::string& py_result_t::figures_json() const
{
    // Threads that ask at the same time wait for the one computing. The string is not written
    // again, so the returned reference holds as long as the result.
    std::call_once(m_figuresOnce, [this] {
        m_figures = QJsonDocument(m_design->report()).toJson(QJsonDocument::Compact).toStdString();
    });
    return m_figures;
}

std::string py_result_t::header() const
{
    return m_design->header().toStdString();
}

bool py_result_t::write_profile(const std::string& path, const std::string& profile, std::string& error,
                                const std::vector<uint8_t>& markers) const
{
    QString reason;
    // The path stays raw bytes, while the profile name is read as UTF-8.
    const bool ok = m_design->write_with_profile(QByteArray::fromStdString(path), QString::fromStdString(profile),
                                                 reason, nullptr, markers);
    error = reason.toStdString();
    return ok;
}

bool py_result_t::write(const std::string& path, std::string& error) const
{
    QString reason;
    // The design never computes again: writing from several threads only reads it.
    const bool ok = m_design->write_native(QByteArray::fromStdString(path), reason);
    error = reason.toStdString();
    return ok;
}
