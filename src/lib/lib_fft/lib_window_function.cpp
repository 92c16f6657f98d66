/*
 * Scales samples by a rectangular window whose points sum to 1, either by multiplying an array in
 * place or through the constant 1/n for callers that scale while copying.
 */
#include "lib_window_function.h"

#include "lib_common.h"
#include "lib_report.h"

void lib_window_function_t::_generate_win_data_arr(lib_iq_data_arr_t& out, size_t n,
                                                   int /*window_type*/, bool normalize)
{
    // Only the rectangular window exists; other types fall back to it.
    out.assign(n, lib_cplx_t(1.0, 0.0));
    if (normalize && n > 0)
        lib_common_t::sum_normalize(out);
}

void lib_window_function_t::apply_window_functon(lib_iq_data_arr_t& data, int window_type)
{
    if (data.empty()) {
        lib_report_t::line("lib_window_function_t::apply_window_functon", "Empty input data array!");
        return;
    }
    lib_iq_data_arr_t win;
    _generate_win_data_arr(win, data.size(), window_type, true);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] *= win[i];
}

// n = 4 gives 0.25; n = 0 gives infinity, so callers rule out empty input first.
double lib_window_function_t::normalized_rect_value(size_t n)
{
    return 1.0 / static_cast<double>(n);
}
