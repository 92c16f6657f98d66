#pragma once
// The Python module's design: settings in the order given through the view model's rules,
// and a computation that hands its result over whole (the design goes on with the same
// settings and no result, so a result never changes after it was returned).

#include <memory>
#include <mutex>
#include <string>

#include "py_result.h"
#include "vm_design.h"

class py_design_t {
public:
    enum error_t { NONE, UNKNOWN_KEY, BAD_VALUE };

    py_design_t();
    // A design with the settings of another (no result).
    explicit py_design_t(const vm_design_t& settings_of);
    // Settings by state-file key or alias, value as text. A value the rules change is taken
    // with the note in taken, or with strict refused (BAD_VALUE).
    error_t set(const std::string& name, const std::string& text, std::string& error, std::string& taken,
                bool strict);
    vm_design_t& design() { return *m_design; }
    const vm_design_t& design() const { return *m_design; }
    // False with the reason (the design's settings unchanged).
    bool recall(const std::string& path, std::string& error);
    // The path in the file system's bytes.
    bool save(const std::string& path, std::string& error) const;
    // Computes in the calling thread; null with the reason when no samples came out or the
    // waveform is silent (then *silent is true).
    std::unique_ptr<py_result_t> compute(std::string& error, bool* silent = nullptr);
    // One design is used by one thread at a time: every use holds this lock.
    std::mutex& lock() const { return m_lock; }

private:
    std::unique_ptr<vm_design_t> m_design;
    mutable std::mutex m_lock;
};
