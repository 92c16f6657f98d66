#pragma once
// The internal steps of the worker, the view model and the windows that tests check one by
// one: the classes name this struct their friend, and tests call the steps through it.

#include <QVariant>

#include "dp_main.h"
#include "ui_dialog_custom_constellation.h"
#include "vm_main.h"

struct qt_test_access_t {
    static bool transfer(const plib_modulation_config_t& in, lib_modulation_config_t& out)
    {
        return dp_main_t::_transfer_modulation_config(in, out);
    }
    static lib_multitone_config_t transfer_multitone(const plib_multitone_config_t& in)
    {
        return dp_main_t::_transfer_multitone_config(in);
    }
    static void report_exception(int line, const char* what) { dp_main_t::_report_exception(line, what); }
    static void waveform_data(vm_main_t& vm, const dp_waveform_arrays_t& arrays) { vm._update_waveform_data(arrays); }
    static void display_data(vm_main_t& vm, const dp_display_data_t& display) { vm._update_display_data(display); }
    static void table_item_modified(ui_dialog_custom_constellation_t& d, uint32_t row, uint32_t column, QVariant v)
    {
        d._on_table_item_modified(row, column, v);
    }
};
