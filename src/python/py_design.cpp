/*
 * Puts a std::string interface around one vm_design_t and reports failures as a result value with
 * a reason text. No method here takes the lock: the caller holds it. A successful compute gives
 * the design object away and continues on a new one.
 */
#include "py_design.h"

#include <QFile>

#include "vm_output_set.h"
#include "vm_state_file.h"

py_design_t::py_design_t() : m_design(std::make_unique<vm_design_t>()) {}

py_design_t::py_design_t(const vm_design_t& settings_of) : m_design(vm_design_t::with_settings_of(settings_of)) {}

py_design_t::error_t py_design_t::set(const std::string& name, const std::string& text, std::string& error,
                                      std::string& taken, bool strict)
{
    QString reason;
    QString note;
    bool unknown = false;
    if (m_design->set_named(QString::fromStdString(name), QString::fromStdString(text), reason, &unknown, &note,
                            strict)) {
        taken = note.toStdString();
        return NONE;
    }
    error = reason.toStdString();
    // The flag separates a key that does not exist from a value that was refused; the Python
    // module raises KeyError for one and ValueError for the other.
    return unknown ? UNKNOWN_KEY : BAD_VALUE;
}

bool py_design_t::recall(const std::string& path, std::string& error)
{
    QString reason;
    if (m_design->recall(QFile::decodeName(QByteArray::fromStdString(path)), reason))
        return true;
    error = reason.toStdString();
    return false;
}

bool py_design_t::save(const std::string& path, std::string& error) const
{
    QString reason;
    vm_output_set_t outputs;
    const QByteArray native = QByteArray::fromStdString(path);
    // commit runs only if staging succeeded; either failure leaves its reason.
    if (outputs.stage(native, vm_state_file_t::build(m_design->model()), reason) && outputs.commit(reason))
        return true;
    error = reason.toStdString();
    return false;
}

std::unique_ptr<py_result_t> py_design_t::compute(std::string& error, bool* silent)
{
    QString reason;
    // Cleared first, so that null with false means a failed computation and null with true a
    // silent waveform.
    if (silent)
        *silent = false;
    if (!m_design->compute(reason)) {
        error = reason.toStdString();
        return nullptr;
    }
    if (!m_design->check_signal(reason)) {
        error = reason.toStdString();
        if (silent)
            *silent = true;
        return nullptr;
    }
    // The computed design goes with its result; this one goes on with the same settings.
    auto next = vm_design_t::with_settings_of(*m_design);
    // The replacement exists before the exchange, so m_design is not null even if making it
    // throws.
    auto result = std::make_unique<py_result_t>(std::exchange(m_design, std::move(next)));
    return result;
}
