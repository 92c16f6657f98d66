#pragma once
// A computed design, frozen: the design that computed it, its samples (handed to numpy
// without a copy), the spectrum, the figures and every file the command line writes.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vm_design.h"

class py_result_t {
public:
    explicit py_result_t(std::unique_ptr<vm_design_t> computed);

    const vm_design_t& design() const { return *m_design; }
    const lib_iq_data_arr_t& samples() const { return m_design->model().m_iqData; }
    const lib_iq_data_arr_t& spectrum() const { return m_design->model().m_spectrumData; }
    double sample_rate() const { return m_design->model().get_sample_rate(); }
    // Computed on first use, once (the CCDF table of a large design takes a while).
    const std::string& figures_json() const;
    // The seed the random parts were drawn from; 0 when the design draws none.
    uint64_t seed_used() const { return m_design->model().m_seedUsed; }
    std::string header() const;
    // Any output format by the file's ending (the path in the file system's bytes); false
    // with the reason.
    bool write(const std::string& path, std::string& error) const;
    // The waveform as an export profile says (its name or a .json file's path).
    bool write_profile(const std::string& path, const std::string& profile, std::string& error,
                       const std::vector<uint8_t>& markers = {}) const;

private:
    std::unique_ptr<vm_design_t> m_design;
    mutable std::once_flag m_figuresOnce;
    mutable std::string m_figures;
};
