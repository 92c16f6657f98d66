/*
 * Keeps a fixed end point and works out the time left from now(), which uses the replacement clock
 * if one is set.
 */
#include "visa_deadline.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<visa_deadline_t::now_t> g_now{nullptr};
}

void visa_deadline_t::set_clock(now_t now)
{
    g_now.store(now);
}

visa_deadline_t::clock_t::time_point visa_deadline_t::now()
{
    // Loaded once, so the pointer tested is the pointer called.
    const now_t now = g_now.load();
    return now != nullptr ? now() : clock_t::now();
}

visa_deadline_t::visa_deadline_t(uint32_t ms) : m_end(now() + std::chrono::milliseconds(ms)) {}

uint32_t visa_deadline_t::remaining_ms() const
{
    // Rounds toward zero: under a millisecond left already counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - now()).count();
    return left <= 0 ? 0 : static_cast<uint32_t>(std::min<long long>(left, UINT32_MAX));
}

visa_deadline_t visa_deadline_t::at_most(uint32_t ms) const
{
    return visa_deadline_t(std::min(m_end, now() + std::chrono::milliseconds(ms)));
}
