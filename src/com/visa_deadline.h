#pragma once
// The moment an instrument operation must be over, on the monotonic clock: every wait of
// the operation takes what is left of it, so a peer that drips or answers with the wrong
// ids cannot stretch the operation past it. The clock can be replaced (tests move a clock
// of their own instead of waiting).

#include <chrono>
#include <cstdint>

class visa_deadline_t {
public:
    using clock_t = std::chrono::steady_clock;
    using now_t = clock_t::time_point (*)();

    explicit visa_deadline_t(uint32_t ms);

    // Milliseconds left, 0 once it has passed.
    uint32_t remaining_ms() const;
    bool expired() const { return remaining_ms() == 0; }
    // The earlier of this deadline and one that ends ms from now.
    visa_deadline_t at_most(uint32_t ms) const;

    // The clock every deadline reads from now on; nullptr gives the monotonic clock back.
    static void set_clock(now_t now);
    static clock_t::time_point now();

private:
    explicit visa_deadline_t(clock_t::time_point end) : m_end(end) {}

    clock_t::time_point m_end;
};
