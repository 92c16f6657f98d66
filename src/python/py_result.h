#pragma once
// A computed design, frozen: the design that computed it, its samples (handed to numpy
// without a copy), the spectrum, the figures and every file the command line writes.

#include <memory>
#include <string>

#include "vm_design.h"

class py_result_t {
public:
    explicit py_result_t(std::unique_ptr<vm_design_t> computed);

    const vm_design_t& design() const { return *m_design; }
    const lib_iq_data_arr_t& samples() const { return m_design->model().m_iqData; }
    const lib_iq_data_arr_t& spectrum() const { return m_design->model().m_spectrumData; }
    double sample_rate() const { return m_design->model().get_sample_rate(); }
    std::string figures_json() const;
    std::string header() const;
    // Any output format by the file's ending; false with the reason.
    bool write(const std::string& path, std::string& error) const;

private:
    std::unique_ptr<vm_design_t> m_design;
};
