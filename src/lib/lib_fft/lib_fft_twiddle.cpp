/*
 * Keeps one process-wide table of forward twiddles and hands out shared handles to it. get() has
 * _build() replace the table when it is too short for the request, and build_ahead() runs that
 * same get() on another thread. The static pointers and the length describe one table, so they
 * change together under s_mutex.
 */
#include "lib_fft_twiddle.h"

#include <cmath>
#include <new>
#include <system_error>

#include "lib_parallel.h"

std::mutex lib_fft_twiddle_t::s_mutex;
std::shared_ptr<const lib_cplx_t> lib_fft_twiddle_t::s_table;
std::shared_ptr<const lib_iq_data_arr_t> lib_fft_twiddle_t::s_compactForward;
std::shared_ptr<const lib_iq_data_arr_t> lib_fft_twiddle_t::s_compactInverse;
size_t lib_fft_twiddle_t::s_length = 0;

std::shared_ptr<const lib_cplx_t> lib_fft_twiddle_t::_filled(size_t count, double step)
{
    auto* values = static_cast<lib_cplx_t*>(::operator new(count * sizeof(lib_cplx_t)));
    // Ownership is taken before the fill, so the memory is released if the fill throws.
    std::shared_ptr<const lib_cplx_t> table(values, [](const lib_cplx_t* p) {
        ::operator delete(const_cast<lib_cplx_t*>(p));  // the values need no destruction
    });
    auto fill = [values, step](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            const double theta = static_cast<double>(k) * step;
            new (values + k) lib_cplx_t(std::cos(theta), std::sin(theta));
        }
    };
    // A large table (the 4 M-point spectrum's 2 M pairs) is the slowest part of a cold
    // transform: fill its second half on another core; each value is computed alike.
    lib_parallel_t::in_two(count, 2 * count >= PARALLEL_BUILD, fill);
    return table;
}

bool lib_fft_twiddle_t::_holds(size_t n)
{
    return s_table && s_length >= n;
}

void lib_fft_twiddle_t::_build(size_t n)
{
    std::shared_ptr<const lib_cplx_t> tw = _filled(n / 2, -M_PI / static_cast<double>(n / 2));
    auto forward = std::make_shared<lib_iq_data_arr_t>();
    auto inverse = std::make_shared<lib_iq_data_arr_t>();
    // Stage h follows 1 + 2 + .. + h/2 = h - 1 earlier entries. For n = 16 and half = 2 the step
    // is 4, so entries 0 and 4 are copied; n must be a power of two.
    for (size_t half = 1; half < COMPACT_LIMIT && half < n; half *= 2) {
        for (size_t k = 0; k < half; ++k) {
            const lib_cplx_t w = tw.get()[k * (n / (2 * half))];
            forward->push_back(w);
            inverse->push_back(lib_cplx_t(w.real(), -w.imag()));  // cos even, sin odd
        }
    }
    // Replaced only once the new tables are complete, so a failed allocation leaves the old set
    // usable.
    s_table = std::move(tw);
    s_compactForward = std::move(forward);
    s_compactInverse = std::move(inverse);
    s_length = n;
}

lib_fft_twiddle_t lib_fft_twiddle_t::get(size_t n)
{
    // Held through the build, so a second caller waits and then finds the table.
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!_holds(n))
        _build(n);
    lib_fft_twiddle_t result;
    result.table = s_table;
    result.length = s_length;
    result.compact_forward = s_compactForward;
    result.compact_inverse = s_compactInverse;
    return result;
}

std::future<void> lib_fft_twiddle_t::build_ahead(size_t n)
{
    if (n < PARALLEL_BUILD)
        return {};
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (_holds(n))
            return {};
    }
    try {
        // The future of std::async waits in its destructor, so the caller must keep it while
        // preparing data.
        return std::async(std::launch::async, [n] { get(n); });
    } catch (const std::system_error&) {
        return {};  // get() builds it when it is needed
    }
}
