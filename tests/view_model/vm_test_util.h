#pragma once
// Helpers for view-model tests: a fresh view model and a synchronous engine run.

#include "vm_main.h"

struct test_vm_t : vm_main_t {
    test_vm_t() = default;
};

inline void compute(vm_main_t& vm)
{
    vm.compute_now();
}
