#pragma once
// A bounded setting: the panels show `value` within [min, max] and grey the control out
// when `enabled` is false.

#include <algorithm>
#include <cmath>
#include <type_traits>

template <typename T>
struct vm_range_t {
    T min{};
    T max{};
    T value{};
    bool enabled = true;

    // The value brought into [min, max]; NaN stays NaN so that callers can refuse it.
    T clamped(T v) const
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(v))
                return v;
        }
        return std::max(min, std::min(max, v));
    }
    void reclamp() { value = clamped(value); }
};
