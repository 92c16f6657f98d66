#pragma once
// The Python module's design: settings in the order given through the view model's rules,
// and a computation that hands its result over whole (the design goes on with the same
// settings and no result, so a result never changes after it was returned).

#include <memory>
#include <string>

#include "py_result.h"
#include "vm_design.h"

class py_design_t {
public:
    enum error_t { NONE, UNKNOWN_KEY, BAD_VALUE };

    py_design_t();
    // Settings by state-file key or alias, value as text; the first failure stops.
    error_t set(const std::string& name, const std::string& text, std::string& error);
    vm_design_t& design() { return *m_design; }
    const vm_design_t& design() const { return *m_design; }
    // False with the reason (the design's settings unchanged).
    bool recall(const std::string& path, std::string& error);
    bool save(const std::string& path, std::string& error) const;
    // Computes in the calling thread; null with the reason when no samples came out.
    std::unique_ptr<py_result_t> compute(std::string& error);

private:
    std::unique_ptr<vm_design_t> m_design;
};
