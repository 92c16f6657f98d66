#include "py_design.h"

py_design_t::py_design_t() : m_design(std::make_unique<vm_design_t>()) {}

py_design_t::error_t py_design_t::set(const std::string& name, const std::string& text, std::string& error)
{
    QString reason;
    bool unknown = false;
    if (m_design->set_named(QString::fromStdString(name), QString::fromStdString(text), reason, &unknown))
        return NONE;
    error = reason.toStdString();
    return unknown ? UNKNOWN_KEY : BAD_VALUE;
}

bool py_design_t::recall(const std::string& path, std::string& error)
{
    QString reason;
    if (m_design->recall(QString::fromStdString(path), reason))
        return true;
    error = reason.toStdString();
    return false;
}

bool py_design_t::save(const std::string& path, std::string& error) const
{
    QString reason;
    if (m_design->save(QString::fromStdString(path), reason))
        return true;
    error = reason.toStdString();
    return false;
}

std::unique_ptr<py_result_t> py_design_t::compute(std::string& error)
{
    QString reason;
    if (!m_design->compute(reason)) {
        error = reason.toStdString();
        return nullptr;
    }
    // The computed design goes with its result; this one goes on with the same settings.
    auto next = vm_design_t::with_settings_of(*m_design);
    auto result = std::make_unique<py_result_t>(std::exchange(m_design, std::move(next)));
    return result;
}
