/*
 * Keeps one mutex-guarded table of forward twiddle factors that grows when a longer transform asks
 * for it.
 */
#include "lib_fft_twiddle.h"

#include <cmath>

std::mutex lib_fft_twiddle_t::s_mutex;
std::shared_ptr<const lib_iq_data_arr_t> lib_fft_twiddle_t::s_table;
size_t lib_fft_twiddle_t::s_length = 0;

lib_fft_twiddle_t lib_fft_twiddle_t::get(size_t n)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_table || s_length < n) {
        auto tw = std::make_shared<lib_iq_data_arr_t>(n / 2);
        const double step = -M_PI / static_cast<double>(n / 2);
        for (size_t k = 0; k < n / 2; ++k) {
            const double theta = static_cast<double>(k) * step;
            (*tw)[k] = lib_cplx_t(std::cos(theta), std::sin(theta));
        }
        s_table = std::move(tw);
        s_length = n;
    }
    // The table may be longer than asked: with length 1024 and n = 16, factor 1 of n sits at index
    // 64. Shared ownership keeps a replaced table alive for its holders.
    lib_fft_twiddle_t result;
    result.table = s_table;
    result.length = s_length;
    return result;
}
