// Deadline arithmetic on a clock the test moves: no waiting.

#include <gtest/gtest.h>

#include "visa_deadline.h"

namespace {

visa_deadline_t::clock_t::time_point g_at{};

visa_deadline_t::clock_t::time_point test_clock()
{
    return g_at;
}

void advance(int ms)
{
    g_at += std::chrono::milliseconds(ms);
}

}  // namespace

TEST(visa_deadline, counts_down_on_the_clock_it_is_given)
{
    visa_deadline_t::set_clock(&test_clock);
    g_at = visa_deadline_t::clock_t::time_point(std::chrono::hours(1));
    const visa_deadline_t d(2500);
    EXPECT_EQ(d.remaining_ms(), 2500u);
    advance(1000);
    EXPECT_EQ(d.remaining_ms(), 1500u);
    // A step's own limit never outlasts the operation's.
    EXPECT_EQ(d.at_most(400).remaining_ms(), 400u);
    EXPECT_EQ(d.at_most(10000).remaining_ms(), 1500u);
    const visa_deadline_t step = d.at_most(400);
    advance(399);
    EXPECT_FALSE(step.expired());
    advance(1);
    EXPECT_TRUE(step.expired());
    EXPECT_EQ(d.remaining_ms(), 1100u);
    advance(1100);
    EXPECT_TRUE(d.expired());
    advance(60000);
    EXPECT_EQ(d.remaining_ms(), 0u);  // never below zero, never wrapping
    EXPECT_EQ(visa_deadline_t(0).remaining_ms(), 0u);
    EXPECT_EQ(visa_deadline_t(UINT32_MAX).remaining_ms(), UINT32_MAX);
    visa_deadline_t::set_clock(nullptr);
    EXPECT_GT(visa_deadline_t(1000).remaining_ms(), 0u);  // the monotonic clock again
}
