#include "dp_display_data.h"

#include <algorithm>

#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "lib_memory.h"
#include "lib_parallel.h"

namespace {

// n values, advised onto huge pages like the charts' own arrays.
QVector<double> array_of(size_t n)
{
    QVector<double> v;
    v.reserve(static_cast<int>(n));
    lib_memory_t::advise_huge(v.data(), n * sizeof(double));
    v.resize(static_cast<int>(n));
    return v;
}

// n values in `spare`'s memory when nothing else holds it and it has room (its pages exist,
// and at the same size nothing is cleared), otherwise a fresh array. The caller overwrites
// every value.
QVector<double> array_of(size_t n, QVector<double>& spare)
{
    if (spare.capacity() >= static_cast<int>(n) && spare.isDetached()) {
        QVector<double> v = std::move(spare);
        v.resize(static_cast<int>(n));
        return v;
    }
    spare = QVector<double>();
    return array_of(n);
}

constexpr size_t BLOCK = lib_minmax_levels_t::FACTOR;
constexpr size_t PARALLEL_BINS = size_t(1) << 18;

// The first level of a curve's min/max levels, filled block by block: in the arrays of
// `spare`'s first level when nothing else holds those levels any more.
class level_zero_t {
public:
    level_zero_t(size_t n, std::shared_ptr<const lib_minmax_levels_t>& spare) : m_n(n)
    {
        const size_t blocks = n > BLOCK ? (n + BLOCK - 1) / BLOCK : 0;
        // Levels made below are not const objects: the last holder may take them apart.
        if (spare && spare.use_count() == 1)
            const_cast<lib_minmax_levels_t*>(spare.get())->release_first_level(m_lo, m_hi);
        spare.reset();
        m_lo.resize(blocks);
        m_hi.resize(blocks);
    }

    void add(size_t block, const double* y, size_t count)
    {
        if (block < m_lo.size())
            lib_minmax_levels_t::block_extremes(y, count, m_lo[block], m_hi[block]);
    }

    // A curve of one block or less needs no levels (a plain scan reads no more).
    std::shared_ptr<const lib_minmax_levels_t> levels()
    {
        return std::make_shared<lib_minmax_levels_t>(m_n, std::move(m_lo), std::move(m_hi));
    }

private:
    size_t m_n;
    std::vector<double> m_lo, m_hi;
};

}  // namespace

// The loops write through raw pointers: QVector's operator[] checks for sharing on every
// write.
dp_display_data_t dp_display_data_t::prepare_samples(const lib_iq_data_arr_t& iq, dp_display_data_t& spare)
{
    dp_display_data_t d;
    const size_t n = iq.size();
    d.i = array_of(n, spare.i);
    d.q = array_of(n, spare.q);
    double* i = d.i.data();
    double* q = d.q.data();
    // The levels' first blocks are read while just written, not in a pass of their own.
    level_zero_t i0(n, spare.i_levels), q0(n, spare.q_levels);
    for (size_t b = 0, first = 0; first < n; ++b, first += BLOCK) {
        const size_t count = std::min(BLOCK, n - first);
        for (size_t k = first; k < first + count; ++k) {
            i[k] = iq[k].real();
            q[k] = iq[k].imag();
        }
        i0.add(b, i + first, count);
        q0.add(b, q + first, count);
    }
    d.i_levels = i0.levels();
    d.q_levels = q0.levels();
    return d;
}

dp_display_data_t dp_display_data_t::prepare_spectrum(const lib_iq_data_arr_t& spectrum, double sample_rate,
                                                      const dp_display_data_t& previous, dp_display_data_t& spare)
{
    dp_display_data_t d;
    const size_t bins = spectrum.size();
    d.rate = sample_rate;
    if (static_cast<size_t>(previous.spectrum_hz.size()) == bins && previous.rate == sample_rate) {
        d.spectrum_hz = previous.spectrum_hz;
    } else {
        d.spectrum_hz = array_of(bins);
        double* hz = d.spectrum_hz.data();
        for (size_t k = 0; k < bins; ++k)
            hz[k] = lib_fourier_transform_t::shifted_bin_frequency(k, bins, sample_rate);
    }
    d.spectrum_db = array_of(bins, spare.spectrum_db);
    double* db = d.spectrum_db.data();
    // Lines at the floor all read the same value: its logarithm once.
    const double floor_db = lib_common_t::get_cplx_db(lib_cplx_t(0.0, 0.0));
    level_zero_t db0(bins, spare.spectrum_levels);
    // The logarithms are the longest part of a result's last step: a long spectrum's two
    // halves at once (each block in one half, so level 0 is written once per block).
    const size_t blocks = (bins + BLOCK - 1) / BLOCK;
    lib_parallel_t::in_two(blocks, bins >= PARALLEL_BINS, [&](size_t b0, size_t b1) {
        for (size_t b = b0; b < b1; ++b) {
            const size_t first = b * BLOCK, count = std::min(BLOCK, bins - first);
            for (size_t k = first; k < first + count; ++k) {
                const double mag = lib_common_t::get_cplx_mag(spectrum[k]);
                db[k] = mag < 1e-6 ? floor_db : lib_common_t::to_db(mag, 1e-6);
            }
            db0.add(b, db + first, count);
        }
    });
    d.spectrum_levels = db0.levels();
    return d;
}

dp_display_data_t dp_display_data_t::joined(dp_display_data_t samples, dp_display_data_t spectrum)
{
    samples.spectrum_hz = std::move(spectrum.spectrum_hz);
    samples.spectrum_db = std::move(spectrum.spectrum_db);
    samples.spectrum_levels = std::move(spectrum.spectrum_levels);
    samples.rate = spectrum.rate;
    return samples;
}

dp_display_data_t dp_display_data_t::prepare(const lib_iq_data_arr_t& iq, const lib_iq_data_arr_t& spectrum,
                                             double sample_rate, const dp_display_data_t& previous)
{
    dp_display_data_t none;
    return joined(prepare_samples(iq, none), prepare_spectrum(spectrum, sample_rate, previous, none));
}

dp_display_data_t dp_display_data_t::prepare(const lib_iq_data_arr_t& iq, const lib_iq_data_arr_t& spectrum,
                                             double sample_rate)
{
    return prepare(iq, spectrum, sample_rate, dp_display_data_t{});
}
