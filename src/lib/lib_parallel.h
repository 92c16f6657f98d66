#pragma once
// Independent work split between this thread and one helper (the machines this runs on
// have two cores or more). Results do not depend on the split.

#include <cstddef>
#include <functional>
#include <future>
#include <system_error>

class lib_parallel_t {
public:
    // fn(begin, end) over [0, count): the upper half on a helper thread when `parallel`,
    // the lower half here; all of it here when no thread can be had. An exception from
    // either half reaches the caller after both have finished.
    static void in_two(size_t count, bool parallel, const std::function<void(size_t, size_t)>& fn);
    // fn(first, last, part) for the halves [0, count / 2) (part 0) and [count / 2, count)
    // (part 1), on two threads when `parallel`: the split is the same without a thread, so
    // results kept per part (sums, lists) do not depend on it either.
    static void in_halves(size_t count, bool parallel, const std::function<void(size_t, size_t, size_t)>& fn);
    // fn on a thread of its own, or (when no thread can be had) when its result is asked for.
    template <class F>
    static auto beside(F fn) -> std::future<decltype(fn())>
    {
        try {
            return std::async(std::launch::async, fn);
        } catch (const std::system_error&) {
            return std::async(std::launch::deferred, fn);
        }
    }
};
