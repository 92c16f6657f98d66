/*
 * Makes FSK and MSK samples by turning symbols into frequency values and integrating those into a
 * phase. generate picks one of three ways to fill m_frequency, by type and filter, and
 * _integrate_phase turns it into m_iqData. The oversampling factor given to the integration must
 * match the way the values were made, or the tones land at the wrong frequency. Structured loops
 * take the same integration through the shape callback set in _frame_design.
 */
#include "lib_modulation_fsk.h"

#include <cmath>

#include "lib_common.h"
#include "lib_memory.h"
#include "lib_report.h"
#include "lib_time_structure.h"
#include "plib_types.h"

lib_modulation_fsk_t::lib_modulation_fsk_t() : lib_modulation_base_t(LIB_MODULATOR_FSK)
{
    _set_constellation_inst();
}

void lib_modulation_fsk_t::_frame_design(lib_frame_design_t& d)
{
    const int filter = m_filter.get_filter_type();
    d.info.tones = true;
    // Cosine filters are left out for FSK because the callback below integrates with the full
    // oversampling, while their unit-sum taps need a factor of 1.
    d.info.tones_filter_ok = _is_msk() || filter == PLIB_FILTER_NONE || filter == PLIB_FILTER_GAUSSIAN;
    // MSK's map holds its values itself; FSK's values are held here, smoothed when Gaussian.
    d.held = !_is_msk();
    d.filter_stream = _is_msk() || filter == PLIB_FILTER_GAUSSIAN;
    d.shape = [this](lib_iq_data_arr_t& x) {
        // x is m_iqData: the values move to m_frequency, the phase comes back into m_iqData.
        m_frequency.swap(x);
        _integrate_phase(m_frequency, m_oversamplingRatio);
    };
}

void lib_modulation_fsk_t::_set_constellation_inst()
{
    m_constellation = &m_fsk;
}

bool lib_modulation_fsk_t::_is_msk() const
{
    return static_cast<int32_t>(get_constellation_type()) == LIB_CONST_MSK;
}

// The object is switched first, then the type selected on it; an unsupported type leaves the old
// object current and returns false.
bool lib_modulation_fsk_t::set_constellation_type(int32_t type)
{
    _switch_constellation({&m_fsk, &m_msk}, type);
    if (!_select_type_on_current(type))
        return false;
    // Set directly on the filter, so MSK holds Gaussian whatever was chosen before. Going back to
    // an FSK type does not restore the earlier filter.
    if (type == LIB_CONST_MSK)
        m_filter.set_filter_type(PLIB_FILTER_GAUSSIAN);
    return true;
}

// Enabling is refused without touching the flag; only switching it off is passed on.
bool lib_modulation_fsk_t::set_gray_code_enable(bool enable)
{
    if (enable)
        return false;
    return lib_modulation_base_t::set_gray_code_enable(false);
}

bool lib_modulation_fsk_t::set_filter_type(int32_t type)
{
    if (type == PLIB_FILTER_HALF_SINE) {
        lib_report_t::line("lib_modulation_fsk_t::set_filter_type", "FSK and MSK DON'T support half-sine filter!");
        return false;
    }
    if (_is_msk() && type != PLIB_FILTER_GAUSSIAN) {
        lib_report_t::line("lib_modulation_fsk_t::set_filter_type", "MSK only support GAUSSIAN Filter!");
        return false;
    }
    return lib_modulation_base_t::set_filter_type(type);
}

void lib_modulation_fsk_t::generate()
{
    m_iqData.clear();
    if (!_check_constellation_inst())
        return;
    const int filter = m_filter.get_filter_type();
    if (_is_msk()) {
        _generate_filtered(m_frequency);  // MSK's points are already held values
        _integrate_phase(m_frequency, m_oversamplingRatio);
    } else if (filter == PLIB_FILTER_NONE || filter == PLIB_FILTER_GAUSSIAN) {
        _generate_held(m_frequency, filter == PLIB_FILTER_GAUSSIAN);
        _integrate_phase(m_frequency, m_oversamplingRatio);
    } else {
        _generate_unit_area(m_frequency);
        // Factor 1, because unit-sum taps already spread one symbol's value over its samples. With
        // deviation 100 Hz, 5000 symbols/s and ratio 2, a value of 1 advances the phase by
        // 2*pi*100/5000 = 0.126 rad per symbol, the same as two held samples of 0.063 rad.
        _integrate_phase(m_frequency, 1);
    }
    _scale_iq_data();
}

void lib_modulation_fsk_t::_generate_held(lib_iq_data_arr_t& out, bool shaped)
{
    m_symbolData.generate_symbol_arr();
    m_constellation->generate_default_constellation();
    m_constellation->get_symbol_iq_data(m_symbolData.get_symbol_arr(), m_points);
    const uint32_t ratio = m_oversamplingRatio;
    const size_t n = m_constellation->check_sampling(ratio) ? m_points.size() * ratio : 0;
    const lib_convolution_t::reader_t held = [this, ratio](size_t j, size_t count, lib_cplx_t* dst) {
        // Integer division repeats each point: at ratio 4, samples 0 to 3 read point 0 and samples
        // 4 to 7 read point 1.
        for (size_t i = 0; i < count; ++i)
            dst[i] = m_points[(j + i) / ratio];
    };
    if (shaped) {
        m_filter.generate_filter();
        m_filter.deal_filter(held, n, out, true);
        return;
    }
    lib_memory_t::reserve(out, n);
    out.resize(n);
    if (n > 0)
        held(0, n, out.data());
}

void lib_modulation_fsk_t::_generate_unit_area(lib_iq_data_arr_t& out)
{
    m_symbolData.generate_symbol_arr();
    m_constellation->generate_default_constellation();
    m_constellation->get_symbol_iq_data(m_symbolData.get_symbol_arr(), m_points);
    const lib_constellation_base_t& c = *m_constellation;
    const uint32_t ratio = m_oversamplingRatio;
    const size_t n = c.check_sampling(ratio) ? m_points.size() * ratio : 0;
    m_filter.generate_filter();
    // Must follow generate_filter, which makes the taps, and precede deal_filter, which uses them.
    m_filter.sum_normalize();
    const lib_convolution_t::reader_t impulses = [this, &c, ratio](size_t j, size_t count, lib_cplx_t* dst) {
        c.read_sampled(m_points, ratio, j, count, dst);
    };
    m_filter.deal_filter(impulses, n, out, true);
}

// x must not be m_iqData, which is cleared before x is read; hence the separate m_frequency.
void lib_modulation_fsk_t::_integrate_phase(const lib_iq_data_arr_t& x, uint32_t ratio_factor)
{
    // For MSK a value of 1 means a quarter of the symbol rate, a quarter turn (pi/2) per symbol;
    // the configured deviation is ignored.
    const double f = _is_msk() ? m_symbolRate * 0.25 : m_fskDeviation;
    // 64 bits: symbol rate times ratio can exceed 32 bits.
    const uint64_t rate = static_cast<uint64_t>(m_symbolRate) * ratio_factor;
    const double w = f * 2.0 * M_PI / static_cast<double>(rate);
    const size_t n = x.size();
    m_iqData.clear();
    m_seamOffsetHz = 0.0;
    if (n == 0)
        return;
    double total = 0.0;
    for (const auto& v : x)
        total += v.real() * w;
    total = lib_common_t::wrap_phase(total);
    // Spread the folded total advance so the phase returns near its start at the seam.
    const double c = n > 1 ? total / static_cast<double>(n - 1) : 0.0;
    // -c radians a sample, as a frequency at the output rate.
    m_seamOffsetHz = -c * static_cast<double>(m_symbolRate) * m_oversamplingRatio / (2.0 * M_PI);
    lib_memory_t::reserve(m_iqData, n);
    m_iqData.resize(n);
    double phi = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // Wrapping at each step keeps phi small, so precision does not fall off over long
        // waveforms.
        phi = lib_common_t::wrap_phase(phi + w * x[i].real() - c);
        m_iqData[i] = lib_cplx_t(LIB_FULL_SCALE * std::cos(phi), LIB_FULL_SCALE * std::sin(phi));
    }
}
