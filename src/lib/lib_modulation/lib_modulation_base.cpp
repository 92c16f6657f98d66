/*
 * Turns a modulation configuration into scaled samples and holds what the families share. Settings
 * flow from set_modulation_config into the symbol source, the current constellation object and the
 * filter; generate then runs symbols, points, oversampled cyclic filtering and scaling into
 * m_iqData. Most methods go through m_constellation, so they check it for null first and fall back
 * to false, zero or an empty result. The bits per symbol must agree between constellation and
 * symbol source, so a successful type or map change here copies them across. apply_impairments
 * works in place on samples that already exist, so it belongs after generation.
 */
#include "lib_modulation_base.h"

#include <cmath>

#include "lib_common.h"
#include "lib_crest_reduction.h"
#include "lib_impairments.h"
#include "lib_report.h"
#include "lib_time_structure.h"
#include "plib_types.h"

// m_constellation stays null here: a virtual call from this constructor could not reach a family's
// _set_constellation_inst, so the derived constructor has to make that call.
lib_modulation_base_t::lib_modulation_base_t(int32_t modulator_type) : m_modulatorType(modulator_type) {}

bool lib_modulation_base_t::_check_constellation_inst() const
{
    if (m_constellation == nullptr) {
        lib_report_t::line("lib_modulation_base_t::_check_constellation_inst",
                           "Null pointer Dereference Stopped!");
        return false;
    }
    return true;
}

// On refusal the symbol source keeps its old width. On success the width is read only after the
// type is set, because it depends on the type.
bool lib_modulation_base_t::_select_type_on_current(int32_t type)
{
    if (!_check_constellation_inst())
        return false;
    if (!m_constellation->set_constellation_type(static_cast<uint32_t>(type)))
        return false;
    m_symbolData.set_bits_per_symbol(m_constellation->get_bits_per_symbol());
    return true;
}

bool lib_modulation_base_t::set_constellation_type(int32_t type)
{
    return _select_type_on_current(type);
}

// Does nothing when the current object already supports the type, and also when no candidate does;
// the old object then stays current and the selection that follows reports the failure. A negative
// type becomes a large unsigned value in the cast.
void lib_modulation_base_t::_switch_constellation(const std::vector<lib_constellation_base_t*>& objects,
                                                  int32_t type)
{
    const auto t = static_cast<uint32_t>(type);
    if (!_check_constellation_inst() || m_constellation->is_constellation_type_supported(t))
        return;
    for (lib_constellation_base_t* candidate : objects) {
        if (candidate->is_constellation_type_supported(t)) {
            candidate->set_constellation_type(t);
            // The flag is read from the old object, so this must come before m_constellation is
            // moved to the candidate.
            candidate->set_gray_code_enable(m_constellation->get_gray_code_enable());
            m_constellation = candidate;
            return;
        }
    }
}

// Reaches the current object only; the other objects of a family get the flag when
// _switch_constellation makes them current.
bool lib_modulation_base_t::set_gray_code_enable(bool enable)
{
    if (!_check_constellation_inst())
        return false;
    return m_constellation->set_gray_code_enable(enable);
}

bool lib_modulation_base_t::set_filter_type(int32_t type)
{
    return m_filter.set_filter_type(type);
}

bool lib_modulation_base_t::set_oversampling_ratio(uint32_t ratio)
{
    if (ratio < 2) {
        lib_report_t::line("lib_modulation_base_t::set_oversampling_ratio",
                           "Oversampling Ratio must be NOT samller than 2.");
        return false;
    }
    // The ratio is stored before the filter answers, so a false from the filter still leaves the
    // new ratio in force here. A ratio below 2 has returned earlier and changed neither.
    m_oversamplingRatio = ratio;
    return m_filter.set_oversampling_ratio(ratio);
}

bool lib_modulation_base_t::set_symbol_rate(uint32_t rate)
{
    m_symbolRate = rate;
    return true;
}

bool lib_modulation_base_t::set_fsk_deviation(double deviation)
{
    // Written as a negated comparison so that NaN is refused too. Tiny positive values such as
    // 1e-13 are refused by the second test.
    if (!(deviation > 0.0) || std::fabs(deviation) <= 1e-12)
        return false;
    m_fskDeviation = deviation;
    return true;
}

// Zero is also a real type number, so a caller cannot tell it from a missing object by the value
// alone; the null check does write a report line.
uint32_t lib_modulation_base_t::get_constellation_type() const
{
    return _check_constellation_inst() ? m_constellation->get_constellation_type() : 0;
}

bool lib_modulation_base_t::get_gray_code_enable() const
{
    return _check_constellation_inst() && m_constellation->get_gray_code_enable();
}

uint32_t lib_modulation_base_t::get_bits_per_symbol() const
{
    return _check_constellation_inst() ? m_constellation->get_bits_per_symbol() : 0;
}

bool lib_modulation_base_t::set_custom_constellation(const lib_constellation_map_t& map)
{
    // The null test must stand first, since the short circuit keeps the call on the right from
    // running on a null pointer.
    if (!_check_constellation_inst() || !m_constellation->set_constellation(map, false))
        return false;
    m_symbolData.set_bits_per_symbol(m_constellation->get_bits_per_symbol());
    return true;
}

const lib_constellation_map_t& lib_modulation_base_t::get_constellation_map() const
{
    // Static, so the returned reference stays valid after the call when there is no constellation
    // object.
    static const lib_constellation_map_t empty;
    return _check_constellation_inst() ? m_constellation->get_constellation_map() : empty;
}

// A wrong modulator type returns before anything is changed. After that `ok &=` does not
// short-circuit, so later settings are still applied after a failure and the object may end up
// partly configured when false comes back.
bool lib_modulation_base_t::set_modulation_config(const lib_modulation_config_t& c)
{
    if (c.modulator_type != m_modulatorType) {
        lib_report_t::line("lib_modulation_base_t::set_modulation_config",
                           "Modulation Type Configuration Error!");
        return false;
    }
    bool ok = set_symbol_rate(c.symbol_rate);
    ok &= set_oversampling_ratio(c.oversampling_ratio);
    ok &= m_symbolData.set_data_source_type(c.data_source_type);
    m_symbolData.set_random_seed(c.impairments.seed);
    ok &= m_symbolData.set_symbol_length(c.symbol_length);
    if (c.data_source_type == LIB_DATA_SOURCE_BIT_ARRAY)
        ok &= m_symbolData.set_bit_arr(c.bit_arr);
    // The type comes before the Gray flag, the custom map and the filter type, because it may
    // change the current object and, for MSK, the filter. A configuration asking for MSK with
    // another filter thus gets Gaussian here, has its own filter type refused below, and returns
    // false.
    ok &= set_constellation_type(c.constellation_type);
    if (m_modulatorType == LIB_MODULATOR_APSK_QAM)
        ok &= set_gray_code_enable(c.gray_enable);
    if (m_modulatorType == LIB_MODULATOR_FSK)
        ok &= set_fsk_deviation(static_cast<double>(c.fsk_deviation));
    if (c.constellation_type == LIB_CONST_CUSTOM)
        ok &= set_custom_constellation(c.constellation_map);
    ok &= set_filter_type(c.filter.filter_type);
    ok &= set_filter_alpha(c.filter.filter_alpha);
    ok &= set_filter_length(c.filter.filter_length);
    return ok;
}

// Dereferences m_constellation without a check, so callers must have checked it.
void lib_modulation_base_t::_generate_filtered(lib_iq_data_arr_t& filtered)
{
    m_symbolData.generate_symbol_arr();
    const lib_symbol_arr_t& symbols = m_symbolData.get_symbol_arr();
    m_constellation->generate_default_constellation();
    m_constellation->get_symbol_iq_data(symbols, m_points);
    // The filter reads the oversampled points piece by piece: no array of all samples.
    const lib_constellation_base_t& c = *m_constellation;
    const uint32_t ratio = m_oversamplingRatio;
    // A ratio the constellation refuses gives a length of zero. Otherwise each point yields
    // `ratio` samples: 1000 points at ratio 4 make 4000.
    const size_t n = c.check_sampling(ratio) ? m_points.size() * ratio : 0;
    m_filter.generate_filter();
    // The reader fills dst with `count` samples starting at sample j. It refers to m_points and
    // the current object, so neither may change until deal_filter has returned.
    const lib_convolution_t::reader_t sampled = [this, &c, ratio](size_t j, size_t count, lib_cplx_t* dst) {
        c.read_sampled(m_points, ratio, j, count, dst);
    };
    m_filter.deal_filter(sampled, n, filtered, true);
}

void lib_modulation_base_t::_scale_iq_data()
{
    lib_common_t::max_normalize(m_iqData, LIB_FULL_SCALE);
}

lib_impairments_result_t lib_modulation_base_t::apply_impairments(const lib_impairments_config_t& c,
                                                                  lib_iq_data_arr_t* work)
{
    lib_impairments_config_t design = c;
    // The cast comes before the product, which would otherwise wrap at 32 bits: 1,000,000,000
    // symbols/s at ratio 8 is 8,000,000,000 samples/s, above the 4,294,967,295 limit.
    design.sample_rate = static_cast<double>(m_symbolRate) * m_oversamplingRatio;
    design.oversampling = m_oversamplingRatio;
    design.bits_per_symbol = get_bits_per_symbol();
    design.crest.band_hz = _nominal_band_hz();
    // Crest reduction is tested by itself, so it still runs when no impairment is active.
    const bool changes = lib_impairments_t::active(design) || design.crest.enable;
    if (!changes || m_iqData.empty())
        return lib_impairments_t::apply(m_iqData, lib_impairments_config_t());
    // The crest reduction runs between the transmitter's impairments and the channel's.
    double power = 0.0;
    // The stages share m_iqData, r and power, so their order matters: transmitter first, channel
    // last.
    lib_impairments_result_t r = lib_impairments_t::transmitter(m_iqData, design, power);
    if (design.crest.enable)
        r.crest = lib_crest_reduction_t::apply(m_iqData, design.crest, design.sample_rate, work);
    lib_impairments_t::channel(m_iqData, design, power, r, work);
    // Rescaling is skipped when neither stage reports a change, which leaves the sample values as
    // they were.
    if (r.applied || r.crest.applied)
        _scale_iq_data();
    return r;
}

// With alpha 0.22 and 5000 symbols/s the band is 1.22 * 5000 = 6100 Hz.
double lib_modulation_base_t::_nominal_band_hz() const
{
    const int type = m_filter.get_filter_type();
    if (type != PLIB_FILTER_RAISED_COSINE && type != PLIB_FILTER_ROOT_COSINE)
        return 0.0;  // none: where the design holds its power
    return (1.0 + m_filter.get_filter_alpha()) * static_cast<double>(m_symbolRate);
}

// Prepares the same symbol source, constellation and filter as generate, then hands them to
// lib_time_structure_t, which builds the loop. On failure m_iqData is emptied, so samples of an
// earlier waveform cannot be taken for the new one.
bool lib_modulation_base_t::generate_framed(const lib_frame_config_t& frame, lib_frame_layout_t& layout,
                                            std::string& reason)
{
    // The previous samples' memory is written over (no clearing pass first).
    if (!_check_constellation_inst()) {
        m_iqData.clear();
        reason = "No constellation";
        return false;
    }
    m_symbolData.generate_symbol_arr();  // the design's bits, for the fields that take them
    m_constellation->generate_default_constellation();
    m_filter.generate_filter();
    // The design borrows pointers to this object's members and is local to the call, so nothing
    // should hold on to it afterwards.
    lib_frame_design_t d;
    d.constellation = m_constellation;
    d.design_bits = &m_symbolData.get_bit_arr();
    d.filter = &m_filter;
    d.info.samples_per_symbol = m_oversamplingRatio;
    d.info.symbol_rate = static_cast<double>(m_symbolRate);
    d.info.bits_per_symbol = m_constellation->get_bits_per_symbol();
    d.info.design_symbols = m_symbolData.get_symbol_length();
    // Called once the common fields are filled, so a family can override them as well as add its
    // own.
    _frame_design(d);
    if (lib_time_structure_t::generate(frame, d, m_iqData, layout, reason))
        return true;
    m_iqData.clear();
    return false;
}

void lib_modulation_base_t::_frame_design(lib_frame_design_t&) {}

// Without a constellation object the output is left empty, so an empty array is the only sign of
// failure besides the report line.
void lib_modulation_base_t::generate()
{
    // The filter overwrites the previous samples in place (no clearing pass first).
    if (!_check_constellation_inst())
        return m_iqData.clear();
    _generate_filtered(m_iqData);
    _scale_iq_data();
}
