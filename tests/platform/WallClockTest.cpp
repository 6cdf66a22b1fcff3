// The wall clock, real and simulated.
#include "platform/WallClock.h"

#include <gtest/gtest.h>

namespace {

// Checks now() and interval() on the real clock, then on a function the test supplies, and at the
// end passes an empty function, after which readings no longer fall behind the first one.
TEST(WallClockTest, MeasuresIntervalsAndCanRunOnSimulatedTime)
{
    const WallTime real = WallClock::now();
    EXPECT_GT(WallClock::interval(WallClock::distantPast(), real), 1e9);
    EXPECT_LT(WallClock::distantPast().seconds, real.seconds);

    double simulated = 2.5;
    WallClock::useSimulatedTime([&] { return simulated; });
    const WallTime start = WallClock::now();
    simulated = 3.49;
    EXPECT_DOUBLE_EQ(WallClock::interval(start, WallClock::now()), 0.99);
    // Swapping the arguments only changes the sign.
    EXPECT_DOUBLE_EQ(WallClock::interval(WallClock::now(), start), -0.99);
    WallClock::useSimulatedTime({});
    EXPECT_GE(WallClock::now().seconds, real.seconds);
}

}  // namespace
