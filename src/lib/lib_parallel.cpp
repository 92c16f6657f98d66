/*
 * Splits an index range between the calling thread and at most one helper, which is joined before
 * control returns to the caller, normally or by exception.
 */
#include "lib_parallel.h"

#include <exception>
#include <system_error>
#include <thread>

void lib_parallel_t::in_two(size_t count, bool parallel, const std::function<void(size_t, size_t)>& fn)
{
    const size_t half = count / 2;
    std::thread helper;
    std::exception_ptr failure;
    if (parallel && half > 0) {
        try {
            helper = std::thread([&] {
                try {
                    fn(half, count);
                } catch (...) {
                    // An exception leaving a thread's function would end the program; join()
                    // orders this write before the read below, so no lock is needed.
                    failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // no thread to be had: all of it here
        }
    }
    try {
        fn(0, helper.joinable() ? half : count);
    } catch (...) {
        if (helper.joinable())
            helper.join();  // the helper still reads the caller's data
        // When both halves throw, this exception wins and the helper's is dropped.
        throw;
    }
    if (helper.joinable())
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

void lib_parallel_t::in_halves(size_t count, bool parallel, const std::function<void(size_t, size_t, size_t)>& fn)
{
    const size_t half = count / 2;
    // The range here is the two parts themselves: count 5 gives [0, 2) and [2, 5), threaded or
    // not.
    in_two(2, parallel, [&](size_t first, size_t last) {
        for (size_t part = first; part < last; ++part)
            fn(part == 0 ? 0 : half, part == 0 ? half : count, part);
    });
}
