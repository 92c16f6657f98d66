#include "dp_display_data.h"

#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "lib_memory.h"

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

}  // namespace

dp_display_data_t dp_display_data_t::prepare(const lib_iq_data_arr_t& iq, const lib_iq_data_arr_t& spectrum,
                                             double sample_rate, const dp_display_data_t& previous)
{
    dp_display_data_t d;
    const size_t bins = spectrum.size(), n = iq.size();
    d.rate = sample_rate;
    if (static_cast<size_t>(previous.spectrum_hz.size()) == bins && previous.rate == sample_rate) {
        d.spectrum_hz = previous.spectrum_hz;
    } else {
        d.spectrum_hz = array_of(bins);
        for (size_t k = 0; k < bins; ++k)
            d.spectrum_hz[static_cast<int>(k)] = lib_fourier_transform_t::shifted_bin_frequency(k, bins, sample_rate);
    }
    d.spectrum_db = array_of(bins);
    for (size_t k = 0; k < bins; ++k)
        d.spectrum_db[static_cast<int>(k)] = lib_common_t::get_cplx_db(spectrum[k]);
    if (static_cast<size_t>(previous.sample_index.size()) == n) {
        d.sample_index = previous.sample_index;
    } else {
        d.sample_index = array_of(n);
        for (size_t k = 0; k < n; ++k)
            d.sample_index[static_cast<int>(k)] = static_cast<double>(k);
    }
    d.i = array_of(n);
    d.q = array_of(n);
    for (size_t k = 0; k < n; ++k) {
        d.i[static_cast<int>(k)] = iq[k].real();
        d.q[static_cast<int>(k)] = iq[k].imag();
    }
    d.spectrum_levels = std::make_shared<const lib_minmax_levels_t>(d.spectrum_db.constData(), bins);
    d.i_levels = std::make_shared<const lib_minmax_levels_t>(d.i.constData(), n);
    d.q_levels = std::make_shared<const lib_minmax_levels_t>(d.q.constData(), n);
    return d;
}

dp_display_data_t dp_display_data_t::prepare(const lib_iq_data_arr_t& iq, const lib_iq_data_arr_t& spectrum,
                                             double sample_rate)
{
    return prepare(iq, spectrum, sample_rate, dp_display_data_t{});
}
