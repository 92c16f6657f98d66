#pragma once
// Phases of unit lines that bring a multitone's peaks down: the period's samples u (a
// transform of the lines) are pushed toward a flat envelope by minimising the p-norm
// sum |u_j|^(2P) over the line phases, for P rising in stages (the higher the power, the
// nearer the norm is to the peak itself), each stage by limited-memory BFGS with a
// backtracking line search. Each step costs two transforms of the period, as one round of
// clipping and restoring does, but it goes far further: on uneven or notched grids the
// clipping stalled 1 to 2 dB above where this lands. Deterministic: plain arithmetic in a
// fixed order.

#include <cstddef>
#include <vector>

#include "lib_types.h"

class lib_phase_descent_t {
public:
    // Unit lines at `bins` of a period of lines.size() samples. `lines` (zero off the bins)
    // serves as the transform's input: the bins' values are overwritten while it works.
    lib_phase_descent_t(lib_iq_data_arr_t& lines, const std::vector<size_t>& bins);

    // Refines phases (radians, one per bin) in place; returns the crest factor (dB) of the
    // best phases met, which are the ones left in `phases`.
    double refine(std::vector<double>& phases, int iterations_per_stage);

private:
    size_t m_n;
    std::vector<size_t> m_bins;
    lib_iq_data_arr_t& m_lines;            // transform input, zero off the bins
    lib_iq_data_arr_t m_samples, m_back;  // the period, the gradient's transform
    int m_power = 4;     // of |u|^2 / m_scale in the present stage
    double m_scale = 1;  // |u|^2 is divided by it, so that the sums stay finite
    double m_peak = 0;   // largest |u|^2 of the last transform
    double m_crest = 0;  // dB, of the last transform

    // The period of `phases` into m_samples, with its peak and crest factor.
    void _transform(const std::vector<double>& phases);
    // The objective and its gradient from the period in m_samples (which it overwrites).
    double _weigh(const std::vector<double>& phases, std::vector<double>& gradient);
    // One stage of limited-memory BFGS; keeps the best crest factor met in best/best_crest.
    void _stage(std::vector<double>& phases, int iterations, std::vector<double>& best, double& best_crest);

private:
    friend struct lib_test_access_t;  // the tests' window on these steps
    // The objective sum (|u_j|^2 / scale)^power and its gradient at `phases`.
    double _evaluate(const std::vector<double>& phases, std::vector<double>& gradient);
    void _set_stage(int power, double scale)
    {
        m_power = power;
        m_scale = scale;
    }
};
