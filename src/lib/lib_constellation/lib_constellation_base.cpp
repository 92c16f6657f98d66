/*
 * Keeps the symbol-to-point map and the counts derived from it, and turns symbols into points and
 * points into oversampled samples. Control runs through virtual calls: replacing the map or the
 * type updates the counts by a rule a derived class may change, and the oversampling loop uses
 * whichever check and reader the object supplies. Selecting a type or the Gray option does not
 * rebuild the map, so default generation has to follow. Failures are reported and signalled by a
 * false result, an error code or a short or empty output.
 */
#include "lib_constellation_base.h"

#include <algorithm>
#include <cmath>

#include "lib_common.h"
#include "lib_memory.h"
#include "lib_report.h"

namespace {
const char* const SET_WHERE = "lib_constellation_base_t::set_constellation";
const char* const VALIDITY_PREFIX = "lib_constellation_base_t::check_constellation_map_validity Report:\n";
}

// The counts keep their initial 2 and 1 here, and no type is supported yet; derived constructors
// fill in the list and may update the counts.
lib_constellation_base_t::lib_constellation_base_t(uint32_t constellation_type)
    : m_constellationType(constellation_type)
{
}

// Replaces the points but keeps the keys, so a map of the same size must already exist.
bool lib_constellation_base_t::set_constellation(const lib_iq_data_arr_t& points, bool normalize_map)
{
    if (m_map.empty() || points.empty()) {
        lib_report_t::line(SET_WHERE, "Constellation IQ data array or Constellation Map is EMPTY!");
        return false;
    }
    if (points.size() != m_map.size()) {
        lib_report_t::line(SET_WHERE, "Constellation IQ data array size NOT EQUAL!");
        return false;
    }
    lib_common_t::set_map_value_arr(points, m_map);
    if (normalize_map)
        normalize(m_map);
    return true;
}

// With normalisation on, changing one point rescales all the others too, including those set by
// earlier calls.
bool lib_constellation_base_t::set_constellation(uint32_t symbol, const lib_cplx_t& point,
                                                 bool normalize_map)
{
    auto it = m_map.find(symbol);
    if (it == m_map.end()) {
        lib_report_t::line(SET_WHERE, "Symbol NOT FOUND!");
        return false;
    }
    it->second = point;
    if (normalize_map)
        normalize(m_map);
    return true;
}

bool lib_constellation_base_t::set_constellation(const lib_constellation_map_t& map, bool normalize_map)
{
    // Checked before the assignment, so an illegal map leaves the current one and its counts
    // untouched.
    if (check_constellation_map_validity(map) != 0) {
        lib_report_t::line(SET_WHERE, "Constellation data Map is ILLEGAL!");
        return false;
    }
    m_map = map;
    // A virtual call: a class whose map holds more points than symbols applies its own rule here.
    _update_symbol_number_by_map();
    if (normalize_map)
        normalize(m_map);
    return true;
}

void lib_constellation_base_t::_map_symbols_scaled(const lib_symbol_arr_t& symbols,
                                                   lib_iq_data_arr_t& out, bool alternate_sign) const
{
    // Points are scaled by max|z| / full scale; the final waveform is renormalised anyway.
    double m = 0.0;
    for (const auto& entry : m_map)
        m = std::max(m, lib_common_t::get_cplx_mag(entry.second));
    const double s = LIB_FULL_SCALE / m;
    out.clear();
    out.reserve(symbols.size());
    for (size_t i = 0; i < symbols.size(); ++i) {
        auto it = m_map.find(symbols[i]);
        // The points mapped so far stay in out, so after a missing symbol it is shorter than
        // symbols.
        if (it == m_map.end()) {
            lib_report_t::raw("lib_constellation_base_t::get_symbol_iq_data exception:map::at\n");
            return;
        }
        // The sign follows the position in this array, not the symbol value: symbols 1, 1, 1 give
        // +p, -p, +p, and each call starts again with plus.
        const lib_cplx_t point = (alternate_sign && (i % 2 == 1)) ? -it->second : it->second;
        out.push_back(point / s);
    }
}

void lib_constellation_base_t::get_symbol_iq_data(const lib_symbol_arr_t& symbols, lib_iq_data_arr_t& out)
{
    _map_symbols_scaled(symbols, out, false);
}

void lib_constellation_base_t::get_sampled_iq_data(const lib_iq_data_arr_t& points, uint32_t ratio,
                                                   lib_iq_data_arr_t& out)
{
    // Clearing first makes a refused ratio give an empty array. It also means points and out must
    // be different arrays.
    out.clear();
    if (!check_sampling(ratio))
        return;
    lib_memory_t::reserve(out, points.size() * ratio);
    out.resize(points.size() * ratio);
    // Three points at ratio 4 give 12 samples; in the base version the points land at 0, 4 and 8.
    read_sampled(points, ratio, 0, out.size(), out.data());
}

bool lib_constellation_base_t::check_sampling(uint32_t ratio) const
{
    return _check_ratio_positive(ratio, "lib_constellation_base_t::get_sampled_iq_data");
}

bool lib_constellation_base_t::_check_ratio_positive(uint32_t ratio, const char* where)
{
    if (ratio == 0) {
        lib_report_t::line(where, "Oversample Rate must be positive!");
        return false;
    }
    return true;
}

// Needs a ratio that passed check_sampling, as it divides by it. The start may fall inside a
// symbol: j = 6 at ratio 4 gives k = 1 and phase 2, so two zeros come before points[2].
void lib_constellation_base_t::read_sampled(const lib_iq_data_arr_t& points, uint32_t ratio, size_t j,
                                            size_t count, lib_cplx_t* dst) const
{
    // Zero insertion: sample k * ratio is point k.
    size_t k = j / ratio, phase = j % ratio;
    for (size_t i = 0; i < count; ++i) {
        dst[i] = phase == 0 ? points[k] : lib_cplx_t(0.0, 0.0);
        // Carrying phase and k along saves a division per sample. After the last symbol k may be
        // one past the end, but it is not read there.
        if (++phase == ratio) {
            phase = 0;
            ++k;
        }
    }
}

void lib_constellation_base_t::clear_constellation()
{
    m_map.clear();
}

void lib_constellation_base_t::_set_symbol_number(uint32_t number)
{
    m_symbolNumber = number;
    // Zero is handled apart because its logarithm is not finite. Rounding gives whole bits: 32
    // points give 5.
    m_bitsPerSymbol = number == 0 ? 0 : static_cast<uint32_t>(std::lround(std::log2(double(number))));
}

void lib_constellation_base_t::_update_symbol_number_by_map()
{
    _set_symbol_number(static_cast<uint32_t>(m_map.size()));
}

void lib_constellation_base_t::_update_symbol_number_by_type()
{
    const int points = lib_common_t::get_constellation_point(static_cast<int>(m_constellationType));
    // A type without a positive point count gives 0 symbols and 0 bits.
    _set_symbol_number(points > 0 ? static_cast<uint32_t>(points) : 0);
}

bool lib_constellation_base_t::generate_default_constellation()
{
    m_map.clear();
    return true;
}

// A refused type changes nothing. An accepted one updates the counts but leaves the old map in
// place.
bool lib_constellation_base_t::set_constellation_type(uint32_t type)
{
    if (!is_constellation_type_supported(type)) {
        lib_report_t::line("lib_constellation_base_t::set_constellation_type",
                           "constellation Type " + std::to_string(type) + " Not supported!");
        return false;
    }
    m_constellationType = type;
    _update_symbol_number_by_type();
    return true;
}

bool lib_constellation_base_t::is_constellation_type_supported(uint32_t type) const
{
    return std::find(m_supportedTypes.begin(), m_supportedTypes.end(), type) != m_supportedTypes.end();
}

// Takes effect at the next default generation; the present map keeps its keys.
bool lib_constellation_base_t::set_gray_code_enable(bool enable)
{
    m_grayEnable = enable;
    return true;
}

// Returns 0 for a legal map, otherwise the code of the first rule broken: -1 for the size, -2 for
// a key, -4 for equal points.
int lib_constellation_base_t::check_constellation_map_validity(const lib_constellation_map_t& map)
{
    const size_t n = map.size();
    if (!lib_common_t::is_power_of_two(static_cast<unsigned>(n))) {
        lib_report_t::raw(std::string(VALIDITY_PREFIX) +
                          "The number of constellation symbols must be the power of 2.\n"
                          "Current symbol number is " + std::to_string(n) + ".");
        return -1;
    }
    for (const auto& entry : map) {
        // Map keys are unique, so n keys all below n must be exactly 0 to n-1, with no gaps.
        if (entry.first >= n) {
            lib_report_t::raw(std::string(VALIDITY_PREFIX) + "Error symbol definition: " +
                              std::to_string(entry.first) + ".");
            return -2;
        }
    }
    // Pairwise: a sort would miss equal points separated by others of equal magnitude.
    for (auto a = map.begin(); a != map.end(); ++a) {
        for (auto b = std::next(a); b != map.end(); ++b) {
            // Points count as equal only when both parts agree within SMALL. For 16 points this
            // takes up to 120 comparisons.
            if (std::fabs(a->second.real() - b->second.real()) < lib_common_t::SMALL &&
                std::fabs(a->second.imag() - b->second.imag()) < lib_common_t::SMALL) {
                lib_report_t::raw(std::string(VALIDITY_PREFIX) +
                                  "Duplicate IQ value for different symbols!");
                return -4;
            }
        }
    }
    return 0;
}

// Works on a copy of the values in an array and writes them back, so the keys stay as they are.
bool lib_constellation_base_t::normalize(lib_constellation_map_t& map)
{
    if (map.empty()) {
        lib_report_t::line("lib_constellation_base_t::normalize", "An EMPTY data map is to normalize!");
        return false;
    }
    lib_iq_data_arr_t points;
    lib_common_t::get_map_value_arr(map, points);
    lib_common_t::rms_normalize(points);
    lib_common_t::set_map_value_arr(points, map);
    return true;
}

bool lib_constellation_base_t::normalize_to_max(lib_constellation_map_t& map)
{
    if (map.empty()) {
        lib_report_t::line("lib_constellation_base_t::normalize", "An EMPTY data map is to normalize!");
        return false;
    }
    lib_iq_data_arr_t points;
    lib_common_t::get_map_value_arr(map, points);
    lib_common_t::max_normalize(points);
    lib_common_t::set_map_value_arr(points, map);
    return true;
}

void lib_constellation_base_t::_report_missing_symbol_coloured()
{
    // The escape codes turn the terminal text red and then reset it.
    lib_report_t::raw("\x1b[0;31mget_symbol_iq_datamap::at\x1b[0m\n");
}
