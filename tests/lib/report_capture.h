#pragma once
// Captures what the library writes to standard output during one call.

#include <gtest/gtest.h>

#include <functional>
#include <string>

inline std::string capture_stdout(const std::function<void()>& fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}
