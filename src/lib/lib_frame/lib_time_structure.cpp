#include "lib_time_structure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib_crc.h"
#include "lib_field_bits.h"
#include "lib_marker_builder.h"
#include "lib_modulation_apsk_qam.h"
#include "lib_ramp.h"

namespace {

double amplitude(double db)
{
    return std::pow(10.0, db / 20.0);
}

lib_symbol_arr_t pack(const lib_bit_arr_t& bits, uint32_t bps)
{
    lib_symbol_arr_t symbols(bps == 0 ? 0 : bits.size() / bps);
    for (size_t i = 0; i < symbols.size(); ++i) {
        uint32_t s = 0;
        for (uint32_t b = 0; b < bps; ++b)
            s = 2 * s + bits[i * bps + b];
        symbols[i] = s;
    }
    return symbols;
}

}  // namespace

bool lib_time_structure_t::_pass_through(const lib_filter_t& filter)
{
    const lib_real_arr_t& h = filter.get_filter_data();
    size_t nonzero = 0;
    for (double v : h)
        nonzero += v != 0.0 ? 1 : 0;
    return h.size() % 2 == 1 && nonzero == 1 && h[h.size() / 2] == 1.0;
}

void lib_time_structure_t::_field_points(const lib_frame_plan_t::field_t& f, const lib_frame_design_t& d,
                                         lib_field_bits_t& source, lib_iq_data_arr_t& points, lib_bit_arr_t& bits)
{
    const lib_field_config_t& c = f.config;
    bits.assign(size_t(f.data_bits), 0);
    const size_t payload = size_t(f.data_bits) - size_t(c.crc);
    source.take(bits.data(), payload);
    if (c.crc != 0)
        lib_crc_t::append(c.crc, bits.data(), payload);
    const lib_symbol_arr_t symbols = pack(bits, f.bits_per_symbol);
    lib_iq_data_arr_t mapped;
    if (c.map < 0) {
        d.constellation->get_symbol_iq_data(symbols, mapped);
    } else {
        const lib_constellation_map_t map = lib_modulation_apsk_qam_t::generate_default_constellation_map(c.map, c.gray);
        mapped.reserve(symbols.size());
        for (uint32_t s : symbols) {
            const auto it = map.find(s);
            mapped.push_back(it == map.end() ? lib_cplx_t() : it->second);
        }
    }
    // A pilot after every P data symbols; the repetitions are the same symbols again.
    lib_iq_data_arr_t one;
    one.reserve(size_t(f.air_symbols));
    for (size_t i = 0; i < mapped.size(); ++i) {
        one.push_back(mapped[i]);
        if (c.pilot_period > 0 && (i + 1) % c.pilot_period == 0)
            one.push_back(c.pilot_point);
    }
    for (uint32_t r = 0; r < c.repeat; ++r)
        points.insert(points.end(), one.begin(), one.end());
}

void lib_time_structure_t::_extend(const lib_frame_config_t& c, const lib_frame_plan_t& p, lib_iq_data_arr_t& points)
{
    if (c.placement == lib_placement_t::INSIDE || p.ramp == 0 || points.empty())
        return;
    const size_t ext = size_t((p.ramp + p.sps - 1) / p.sps);
    lib_iq_data_arr_t before(ext), after(ext);
    for (size_t k = 0; k < ext; ++k) {
        if (c.placement == lib_placement_t::OUTSIDE) {
            before[k] = points.front();
            after[k] = points.back();
        } else {
            // Alternating +1 and -1, the symbol next to the burst being -1 on both sides.
            before[k] = lib_cplx_t((ext - k) % 2 == 0 ? 1.0 : -1.0, 0.0);
            after[k] = lib_cplx_t(k % 2 == 0 ? -1.0 : 1.0, 0.0);
        }
    }
    points.insert(points.begin(), before.begin(), before.end());
    points.insert(points.end(), after.begin(), after.end());
}

void lib_time_structure_t::_burst_points(const lib_frame_config_t& c, const lib_frame_plan_t& p,
                                         const lib_frame_design_t& d, std::vector<lib_field_bits_t>& sources,
                                         lib_iq_data_arr_t& points, lib_frame_layout_t* first)
{
    points.clear();
    points.reserve(size_t(p.burst_symbols) + 2 * size_t(p.ramp / p.sps + 1));
    lib_bit_arr_t bits;
    for (size_t i = 0; i < p.fields.size(); ++i) {
        _field_points(p.fields[i], d, sources[i], points, bits);
        if (first != nullptr)
            first->first_bits.emplace_back(p.fields[i].config.name, bits);
    }
    _extend(c, p, points);
}

void lib_time_structure_t::_apply_ramps(const lib_frame_plan_t& p, const lib_real_arr_t& ramp, uint64_t start,
                                        lib_iq_data_arr_t& x)
{
    const uint64_t n = x.size();
    // Inside: on the useful part's first and last samples; else just before and after it.
    const uint64_t up = start;
    const uint64_t down = start + p.pre + p.useful + p.post - p.ramp;
    for (uint64_t k = 0; k < p.ramp; ++k) {
        x[size_t((up + k) % n)] *= ramp[size_t(k)];
        x[size_t((down + k) % n)] *= ramp[size_t(p.ramp - 1 - k)];
    }
}

void lib_time_structure_t::_spans(const lib_frame_config_t& c, const lib_frame_plan_t& p, lib_frame_layout_t& layout)
{
    layout.spans.clear();
    for (uint32_t f = 0; f < p.frames; ++f)
        for (uint32_t s = 0; s < p.slot_count; ++s) {
            const uint64_t start = p.slot_start(f, s);
            const std::string tag = "frame " + std::to_string(f + 1) + " slot " + std::to_string(s + 1);
            layout.spans.push_back({"slot", tag, start, p.slot_length, f, s, 0, 0});
            if (!c.slot_list[s].on)
                continue;
            layout.spans.push_back({"burst", "burst " + tag, start, p.pre + p.useful + p.post, f, s, start + p.pre,
                                    p.useful});
            for (const lib_frame_plan_t::field_t& field : p.fields)
                layout.spans.push_back({"field", field.config.name, start + p.pre + field.offset * p.sps,
                                        field.total_symbols * p.sps, f, s, 0, 0});
        }
}

bool lib_time_structure_t::generate(const lib_frame_config_t& config, const lib_frame_design_t& d,
                                    lib_iq_data_arr_t& out, lib_frame_layout_t& layout, std::string& reason)
{
    lib_frame_config_t c = config;
    if (c.slot_list.empty())
        c.slot_list.push_back(lib_slot_config_t{});
    lib_frame_plan_t p;
    if (!lib_frame_plan_t::make(c, d.info, p, reason))
        return false;
    layout = lib_frame_layout_t{};
    layout.length = p.length;
    layout.samples_per_symbol = p.sps;
    const size_t n = size_t(p.length);
    const bool pass = _pass_through(*d.filter);
    const lib_real_arr_t ramp = lib_ramp_t::rising(c.shape, size_t(p.ramp), c.gaussian_bt);

    // The zero-inserted stream of every burst at its level (the output itself when nothing filters).
    lib_iq_data_arr_t stream;
    lib_iq_data_arr_t& x = pass ? out : stream;
    x.assign(n, lib_cplx_t());
    std::vector<lib_field_bits_t> sources;
    for (const lib_frame_plan_t::field_t& f : p.fields)
        sources.emplace_back(f.config, d.design_bits);
    std::vector<double> factor(p.slot_count);
    lib_iq_data_arr_t points, sampled;
    bool first = true;
    const size_t ext = c.placement == lib_placement_t::INSIDE || p.ramp == 0 ? 0 : size_t((p.ramp + p.sps - 1) / p.sps);
    for (uint32_t f = 0; f < p.frames; ++f)
        for (uint32_t s = 0; s < p.slot_count; ++s) {
            const lib_slot_config_t& slot = c.slot_list[s];
            factor[s] = amplitude(slot.has_level ? slot.level_db : c.level_db);
            for (size_t i = 0; i < sources.size(); ++i)
                if (slot.restart || (f > 0 && s == 0 && !p.fields[i].config.continue_bits))
                    sources[i].restart();
            if (!slot.on)
                continue;
            _burst_points(c, p, d, sources, points, first ? &layout : nullptr);
            first = false;
            sampled.resize(points.size() * p.sps);
            d.constellation->read_sampled(points, p.sps, 0, sampled.size(), sampled.data());
            const uint64_t begin = p.slot_start(f, s) + p.pre + n - ext * p.sps;
            for (size_t k = 0; k < sampled.size(); ++k)
                x[size_t((begin + k) % n)] += sampled[k] * factor[s];
            if (c.tails_ring && !pass)
                _apply_ramps(p, ramp, p.slot_start(f, s), x);
        }
    if (!pass)
        d.filter->deal_filter(stream, out, true);

    // Cut at the ramps: nothing outside the bursts but the off level.
    double peak = 0.0, useful_power = 0.0;
    uint64_t useful_count = 0;
    for (uint32_t f = 0; f < p.frames; ++f)
        for (uint32_t s = 0; s < p.slot_count; ++s) {
            const uint64_t start = p.slot_start(f, s);
            const uint64_t on_end = start + p.pre + p.useful + p.post;
            if (!c.slot_list[s].on || !c.tails_ring || pass) {
                if (c.slot_list[s].on)
                    _apply_ramps(p, ramp, start, out);
                const uint64_t from = c.slot_list[s].on ? on_end : start;
                for (uint64_t k = from; k < start + p.slot_length; ++k)
                    out[size_t(k)] = lib_cplx_t();
            }
            if (!c.slot_list[s].on)
                continue;
            for (uint64_t k = start; k < start + p.slot_length; ++k)
                peak = std::max(peak, std::max(std::fabs(out[size_t(k)].real()), std::fabs(out[size_t(k)].imag())) /
                                          factor[s]);
            for (uint64_t k = start + p.pre; k < start + p.pre + p.useful; ++k)
                useful_power += std::norm(out[size_t(k)] / factor[s]);
            useful_count += p.useful;
        }
    // As a continuous design is scaled: its largest component to full scale, divided first.
    for (lib_cplx_t& v : out)
        v = peak > 0.0 ? lib_cplx_t(v.real() / peak * LIB_FULL_SCALE, v.imag() / peak * LIB_FULL_SCALE) : lib_cplx_t();
    const double scale = peak > 0.0 ? LIB_FULL_SCALE / peak : 0.0;
    const double rms0 = useful_count > 0 ? std::sqrt(useful_power / double(useful_count)) * scale : 0.0;
    if (!c.off_zero && rms0 > 0.0) {
        const lib_cplx_t off(rms0 * amplitude(c.level_db + c.off_level_db), 0.0);
        for (uint32_t f = 0; f < p.frames; ++f)
            for (uint32_t s = 0; s < p.slot_count; ++s) {
                const uint64_t start = p.slot_start(f, s);
                const uint64_t from = c.slot_list[s].on ? start + p.pre + p.useful + p.post : start;
                for (uint64_t k = from; k < start + p.slot_length; ++k)
                    out[size_t(k)] += off;
            }
    }
    double on_power = 0.0, on_peak = 0.0;
    for (uint32_t f = 0; f < p.frames; ++f)
        for (uint32_t s = 0; s < p.slot_count; ++s)
            if (c.slot_list[s].on)
                for (uint64_t k = p.slot_start(f, s) + p.pre; k < p.slot_start(f, s) + p.pre + p.useful; ++k) {
                    on_power += std::norm(out[size_t(k)]);
                    on_peak = std::max(on_peak, std::norm(out[size_t(k)]));
                }
    const double silent = -std::numeric_limits<double>::infinity();
    layout.rms_on_dbfs = useful_count > 0 && on_power > 0.0 ? 10.0 * std::log10(on_power / double(useful_count)) : silent;
    layout.peak_on_dbfs = on_peak > 0.0 ? 10.0 * std::log10(on_peak) : silent;
    _spans(c, p, layout);
    lib_marker_builder_t::build(c, p, layout);
    return true;
}
