#pragma once
// Helpers for view-model tests: a fresh view model and a synchronous engine run.

#include <QObject>
#include <QTemporaryDir>

#include "dp_main.h"
#include "vm_main.h"

struct test_vm_t : vm_main_t {
    test_vm_t() = default;
};

// Runs the worker's slot in this thread and stores the result as the window would.
inline void compute(vm_main_t& vm)
{
    auto connection = QObject::connect(dp_main_t::instance(), &dp_main_t::sig_waveform_data_ready,
                                       [&vm](const lib_iq_data_arr_t& iq, const lib_iq_data_arr_t& spectrum) {
                                           vm.m_iqData = iq;
                                           vm.m_spectrumData = spectrum;
                                       });
    dp_main_t::instance()->update_waveform(vm.build_config());
    QObject::disconnect(connection);
}
