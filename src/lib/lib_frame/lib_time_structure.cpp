#include "lib_time_structure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib_crc.h"
#include "lib_field_bits.h"
#include "lib_marker_builder.h"
#include "lib_parallel.h"
#include "lib_modulation_apsk_qam.h"
#include "lib_ramp.h"

namespace {

// From this many samples on, two threads scale the loop.
constexpr size_t PARALLEL_SAMPLES = 1 << 16;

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

void lib_time_structure_t::_field_points(const lib_frame_plan_t::field_t& f, const lib_constellation_map_t& map,
                                         const lib_frame_design_t& d, lib_field_bits_t& source,
                                         lib_iq_data_arr_t& points, lib_bit_arr_t& bits)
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
    const size_t ext = size_t(p.extension);
    if (ext == 0 || points.empty())
        return;
    // Phasing symbols as large as the burst's largest component: never above the useful part's
    // peak, which sets the loop's scale.
    double a = 0.0;
    for (const lib_cplx_t& v : points)
        a = std::max(a, std::max(std::fabs(v.real()), std::fabs(v.imag())));
    lib_iq_data_arr_t before(ext), after(ext);
    for (size_t k = 0; k < ext; ++k) {
        if (c.placement == lib_placement_t::OUTSIDE) {
            before[k] = points.front();
            after[k] = points.back();
        } else {
            // Alternating +1 and -1, the symbol next to the burst being -1 on both sides.
            before[k] = lib_cplx_t((ext - k) % 2 == 0 ? a : -a, 0.0);
            after[k] = lib_cplx_t(k % 2 == 0 ? -a : a, 0.0);
        }
    }
    points.insert(points.begin(), before.begin(), before.end());
    points.insert(points.end(), after.begin(), after.end());
}

void lib_time_structure_t::_burst_points(const lib_frame_config_t& c, const lib_frame_plan_t& p,
                                         const lib_frame_design_t& d, const std::vector<lib_constellation_map_t>& maps,
                                         std::vector<lib_field_bits_t>& sources, lib_iq_data_arr_t& points,
                                         lib_frame_layout_t* first)
{
    points.clear();
    points.reserve(size_t(p.burst_symbols + 2 * p.extension));
    lib_bit_arr_t bits;
    for (size_t i = 0; i < p.fields.size(); ++i) {
        _field_points(p.fields[i], maps[i], d, sources[i], points, bits);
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

void lib_time_structure_t::_finish_slot(const lib_frame_config_t& c, const lib_frame_plan_t& p,
                                        const lib_real_arr_t& ramp, const std::vector<double>& factor, bool cut,
                                        uint32_t f, uint32_t s, lib_iq_data_arr_t& out, figures_t& fig)
{
    const uint64_t start = p.slot_start(f, s);
    const bool on = c.slot_list[s].on;
    // Cut at the ramps: nothing outside the bursts but (later) the off level. An off slot
    // is cut whatever the tails do.
    if (!on || cut) {
        if (on)
            _apply_ramps(p, ramp, start, out);
        const uint64_t from = on ? start + p.pre + p.useful + p.post : start;
        std::fill(out.begin() + long(from), out.begin() + long(start + p.slot_length), lib_cplx_t());
    }
    if (!on)
        return;
    const double inverse = 1.0 / factor[s];
    double largest = 0.0;
    for (uint64_t k = start; k < start + p.slot_length; ++k)
        largest = std::max(largest, std::max(std::fabs(out[size_t(k)].real()), std::fabs(out[size_t(k)].imag())));
    fig.peak = std::max(fig.peak, largest * inverse);
    double sum = 0.0;
    for (uint64_t k = start + p.pre; k < start + p.pre + p.useful; ++k) {
        const double e = std::norm(out[size_t(k)]);
        sum += e;
        fig.top = std::max(fig.top, e);
    }
    fig.power += sum;
    fig.power0 += sum * inverse * inverse;
    fig.count += p.useful;
}

void lib_time_structure_t::_ramp_points(const lib_frame_plan_t& p, const lib_real_arr_t& ramp, int64_t up,
                                        lib_iq_data_arr_t& points)
{
    // up: where the rising ramp starts, in samples from the segment's first.
    const int64_t down = up + int64_t(p.pre + p.useful + p.post - p.ramp);
    const int64_t n = int64_t(p.ramp);
    for (size_t k = 0; k < points.size(); ++k) {
        const int64_t at = int64_t(k * p.sps);
        if (at >= up && at < up + n)
            points[k] *= ramp[size_t(at - up)];
        else if (at >= down && at < down + n)
            points[k] *= ramp[size_t(n - 1 - (at - down))];
        else if (at < up || at >= down + n)
            points[k] = lib_cplx_t();
    }
}

void lib_time_structure_t::_read_one(const segment_t& s, const lib_frame_design_t& d, uint32_t sps, size_t a,
                                     size_t count, lib_cplx_t* dst)
{
    if (!d.held)
        return d.constellation->read_sampled(s.points, sps, a, count, dst);
    for (size_t i = 0; i < count; ++i)
        dst[i] = s.points[(a + i) / sps];
}

void lib_time_structure_t::_read(const std::vector<segment_t>& segments, const lib_frame_design_t& d, uint32_t sps,
                                 size_t n, size_t j, size_t count, lib_cplx_t* dst)
{
    std::fill(dst, dst + count, lib_cplx_t());
    thread_local lib_iq_data_arr_t piece;
    const int64_t lo = int64_t(j), hi = int64_t(j + count);
    if (segments.empty())
        return;
    // Every burst has the same fields: one length. Only the segments that start within a
    // length before the block's end can reach into it, and the first may wrap from the end.
    const int64_t longest = int64_t(segments.front().points.size() * sps);
    const auto from = std::lower_bound(segments.begin(), segments.end(), lo - longest,
                                       [](const segment_t& s, int64_t v) { return s.start < v; });
    const auto after = std::upper_bound(from, segments.end(), hi,
                                        [](int64_t v, const segment_t& s) { return v <= s.start; });
    std::vector<const segment_t*> reach;
    if (segments.front().start < 0 && from != segments.begin())
        reach.push_back(&segments.front());
    for (auto it = from; it != after; ++it)
        reach.push_back(&*it);
    // One segment in the block (the usual case) writes straight in; several add up.
    const bool alone = reach.size() == 1;
    for (const segment_t* it : reach) {
        const int64_t len = int64_t(it->points.size() * sps);
        // A segment may start before sample 0 (its extension): that part is the loop's end.
        for (const int64_t s : {it->start, it->start + int64_t(n)}) {
            const int64_t a = std::max(lo, s), b = std::min(hi, s + len);
            if (a >= b)
                continue;
            if (alone) {
                _read_one(*it, d, sps, size_t(a - s), size_t(b - a), dst + (a - lo));
                continue;
            }
            piece.resize(size_t(b - a));
            _read_one(*it, d, sps, size_t(a - s), size_t(b - a), piece.data());
            for (int64_t k = a; k < b; ++k)
                dst[k - lo] += piece[size_t(k - a)];
        }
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
            layout.spans.push_back(
                {"burst", "burst " + tag, start, p.pre + p.useful + p.post, f, s, start + p.pre, p.useful});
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
    // The marker array's memory is kept (a layout no one holds any more is reused).
    layout.spans.clear();
    layout.first_bits.clear();
    layout.length = p.length;
    layout.samples_per_symbol = p.sps;
    const size_t n = size_t(p.length);
    const bool pass = !d.filter_stream || _pass_through(*d.filter);
    // Ramps on tones' frequency values would bend the tones: they always shape the samples.
    const bool ring = c.tails_ring && !d.shape;
    const lib_real_arr_t ramp = lib_ramp_t::rising(c.shape, size_t(p.ramp), c.gaussian_bt);

    // Each burst's points at its level, where its first sample goes: the filter reads the
    // zero-inserted stream from them block by block, as a continuous design's (no array of
    // the whole stream).
    std::vector<segment_t> segments;
    std::vector<lib_field_bits_t> sources;
    std::vector<lib_constellation_map_t> maps;  // a field's own map (empty: the design's)
    for (const lib_frame_plan_t::field_t& f : p.fields) {
        sources.emplace_back(f.config, d.design_bits);
        maps.push_back(f.config.map < 0 ? lib_constellation_map_t{}
                                        : lib_modulation_apsk_qam_t::generate_default_constellation_map(f.config.map,
                                                                                                        f.config.gray));
    }
    std::vector<double> factor;
    for (const lib_slot_config_t& slot : c.slot_list)
        factor.push_back(amplitude(slot.has_level ? slot.level_db : c.level_db));
    lib_iq_data_arr_t points;
    bool first = true;
    for (uint32_t f = 0; f < p.frames; ++f)
        for (uint32_t s = 0; s < p.slot_count; ++s) {
            const lib_slot_config_t& slot = c.slot_list[s];
            for (size_t i = 0; i < sources.size(); ++i)
                if (slot.restart || (f > 0 && s == 0 && !p.fields[i].config.continue_bits))
                    sources[i].restart();
            if (!slot.on)
                continue;
            _burst_points(c, p, d, maps, sources, points, first ? &layout : nullptr);
            first = false;
            segment_t seg;
            seg.start = int64_t(p.slot_start(f, s) + p.pre) - int64_t(p.extension * p.sps);
            seg.points = std::move(points);
            for (lib_cplx_t& v : seg.points)
                v *= factor[s];
            // Ringing tails: the ramps shape the symbols and the filter spreads them.
            if (ring && !pass)
                _ramp_points(p, ramp, int64_t(p.slot_start(f, s)) - seg.start, seg.points);
            segments.push_back(std::move(seg));
        }
    const lib_convolution_t::reader_t read = [&segments, &d, &p, n](size_t j, size_t count, lib_cplx_t* dst) {
        _read(segments, d, p.sps, n, j, count, dst);
    };
    if (pass) {
        out.resize(n);
        read(0, n, out.data());
    } else {
        d.filter->deal_filter(read, n, out, true);
    }
    if (d.shape)
        d.shape(out);

    // Cut at the ramps (nothing outside the bursts but the off level), and the figures that
    // scale the loop: all in one pass over each slot.
    // The slots in two halves on two threads; each half's figures kept apart and then
    // joined in one order, so the sums do not depend on the threads.
    figures_t part[2];
    const size_t slots_total = size_t(p.frames) * p.slot_count;
    lib_parallel_t::in_halves(slots_total, n >= PARALLEL_SAMPLES, [&](size_t lo, size_t hi, size_t which) {
        for (size_t i = lo; i < hi; ++i)
            _finish_slot(c, p, ramp, factor, pass || !ring, uint32_t(i / p.slot_count), uint32_t(i % p.slot_count), out,
                         part[which]);
    });
    const double peak = std::max(part[0].peak, part[1].peak), top = std::max(part[0].top, part[1].top);
    const double power0 = part[0].power0 + part[1].power0, power = part[0].power + part[1].power;
    const uint64_t useful_count = part[0].count + part[1].count;
    // As a continuous design is scaled: its largest component to full scale, divided first.
    lib_parallel_t::in_two(n, n >= PARALLEL_SAMPLES, [&out, peak](size_t lo, size_t hi) {
        for (size_t k = lo; k < hi; ++k)
            out[k] = peak > 0.0
                ? lib_cplx_t(out[k].real() / peak * LIB_FULL_SCALE, out[k].imag() / peak * LIB_FULL_SCALE)
                : lib_cplx_t();
    });
    const double scale = peak > 0.0 ? LIB_FULL_SCALE / peak : 0.0;
    const double rms0 = useful_count > 0 ? std::sqrt(power0 / double(useful_count)) * scale : 0.0;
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
    const double silent = -std::numeric_limits<double>::infinity();
    const double mean = useful_count > 0 ? power / double(useful_count) * scale * scale : 0.0;
    layout.rms_on_dbfs = mean > 0.0 ? 10.0 * std::log10(mean) : silent;
    layout.peak_on_dbfs = top > 0.0 ? 10.0 * std::log10(top * scale * scale) : silent;
    _spans(c, p, layout);
    lib_marker_builder_t::build(c, p, layout);
    return true;
}
