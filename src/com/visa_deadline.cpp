#include "visa_deadline.h"

#include <algorithm>

visa_deadline_t::visa_deadline_t(uint32_t ms) : m_end(clock_t::now() + std::chrono::milliseconds(ms)) {}

uint32_t visa_deadline_t::remaining_ms() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - clock_t::now()).count();
    return left <= 0 ? 0 : static_cast<uint32_t>(std::min<long long>(left, UINT32_MAX));
}

visa_deadline_t visa_deadline_t::at_most(uint32_t ms) const
{
    return visa_deadline_t(std::min(m_end, clock_t::now() + std::chrono::milliseconds(ms)));
}
