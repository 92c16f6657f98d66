#pragma once
// Independent work split between this thread and one helper (the machines this runs on
// have two cores or more). Results do not depend on the split.

#include <cstddef>
#include <functional>

class lib_parallel_t {
public:
    // fn(begin, end) over [0, count): the upper half on a helper thread when `parallel`,
    // the lower half here; all of it here when no thread can be had. An exception from
    // either half reaches the caller after both have finished.
    static void in_two(size_t count, bool parallel, const std::function<void(size_t, size_t)>& fn);
};
