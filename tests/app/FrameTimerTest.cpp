#include "app/FrameTimer.h"

#include "engine/EngineGlobals.h"
#include "platform/Preferences.h"
#include "support/FakeTickClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = 0;
        fps = 0.0f;
    }
    void TearDown() override { frame = 0; }

    // Runs a catch-up with `elapsed` ms since a start at `start`, counting ticks.
    int catchUpAt(uint32_t start, uint32_t elapsed)
    {
        clock.now = start + elapsed;
        int ticks = 0;
        timer.catchUp(start, [&] {
            ++frame;
            ++ticks;
        });
        return ticks;
    }

    FakeTickClock clock;
    FrameTimer timer{clock};
};

TEST_F(FrameTimerTest, CatchUpRunsTheTicksThatCoverStartedIntervals)
{
    struct Case {
        uint32_t elapsedMs;
        int32_t frameAfter;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{16, 1}, Case{17, 2}, Case{50, 4}, Case{999, 60},
                         Case{1000, 61}}) {
        frame = 0;
        catchUpAt(5000, c.elapsedMs);
        EXPECT_EQ(frame, c.frameAfter) << c.elapsedMs << " ms";
    }
}

TEST_F(FrameTimerTest, CatchUpOnlyRunsTheMissingTicks)
{
    EXPECT_EQ(catchUpAt(0, 90), 6);
    EXPECT_EQ(catchUpAt(0, 100), 1);  // 100 / 16.666666 is just over 6
    EXPECT_EQ(catchUpAt(0, 100), 0);
    EXPECT_EQ(catchUpAt(0, 134), 2);
}

TEST_F(FrameTimerTest, CatchUpSurvivesTheMillisecondCounterWrapping)
{
    EXPECT_EQ(catchUpAt(0xFFFFFFF0u, 0x20), 2);  // 32 ms across the wrap
}

TEST_F(FrameTimerTest, CatchUpStopsAtTheFrameLimit)
{
    clock.now = 10000;
    timer.catchUp(0, [] { ++frame; }, 60);
    EXPECT_EQ(frame, 60);
}

TEST_F(FrameTimerTest, LimiterSpacesPassesSixteenSeventeenSeventeen)
{
    clock.now = 1000;
    timer.limitFrameRate();  // the first pass is late and only sets the time base
    EXPECT_TRUE(clock.delays.empty());
    EXPECT_EQ(timer.totalmillis(), 1000);
    EXPECT_EQ(timer.fpserror(), 0);

    std::vector<uint32_t> passStarts;
    for (int pass = 0; pass < 6; ++pass) {
        timer.limitFrameRate();  // the pass itself takes no time
        passStarts.push_back(clock.now);
    }
    EXPECT_EQ(clock.delays, (std::vector<uint32_t>{16, 17, 17, 16, 17, 17}));
    EXPECT_EQ(passStarts.back(), 1100u);  // 50 ms per three passes
    EXPECT_EQ(timer.totalmillis(), 1100);
}

TEST_F(FrameTimerTest, LimiterWaitsOnlyForTheRestOfThePass)
{
    clock.now = 1000;
    timer.limitFrameRate();
    clock.now += 10;  // the pass worked 10 ms
    timer.limitFrameRate();
    EXPECT_EQ(clock.delays, (std::vector<uint32_t>{6}));
    EXPECT_EQ(timer.fpserror(), 40);
}

TEST_F(FrameTimerTest, LatePassResetsTheAccumulatorWithoutWaiting)
{
    clock.now = 1000;
    timer.limitFrameRate();
    timer.limitFrameRate();  // fpserror 40
    clock.now += 25;
    timer.limitFrameRate();
    EXPECT_EQ(clock.delays.size(), 1u);
    EXPECT_EQ(timer.fpserror(), 0);
    EXPECT_EQ(timer.totalmillis(), static_cast<int32_t>(clock.now));
}

TEST_F(FrameTimerTest, LimiterNeverSeesTimeGoBackwards)
{
    clock.now = 1000;
    timer.limitFrameRate();
    timer.limitFrameRate();  // waits to 1016
    clock.now = 900;         // a clock read below the previous pass start counts as that start
    timer.limitFrameRate();
    EXPECT_EQ(timer.totalmillis(), 1016 + 17);
}

TEST_F(FrameTimerTest, CounterClosesWindowsOfMoreThanOneSecond)
{
    clock.now = 5000;
    timer.countFrame();  // lastmillis is still 0: the first pass closes a window at once
    EXPECT_EQ(fps, 0.0f);
    EXPECT_EQ(timer.lastmillis(), 5000);

    for (int pass = 0; pass < 30; ++pass) {
        clock.now += 33;  // 30 passes up to 5990 ms
        timer.countFrame();
    }
    EXPECT_EQ(timer.frames(), 30);
    clock.now = 6000;  // exactly 1000 ms: not yet more than a second
    timer.countFrame();
    EXPECT_EQ(fps, 0.0f);
    clock.now = 6001;
    timer.countFrame();  // closes the window; this pass is not counted
    EXPECT_EQ(fps, 31.0f);
    EXPECT_EQ(timer.frames(), 0);
    EXPECT_EQ(timer.lastmillis(), 6001);
}

TEST_F(FrameTimerTest, PaceOrCountFollowsTheDisplaySetting)
{
    clock.now = 2000;
    timer.paceOrCount(true);
    EXPECT_EQ(timer.lastmillis(), 2000);
    EXPECT_EQ(timer.totalmillis(), 0);  // no pacing while counting
    timer.paceOrCount(false);           // back to pacing: late, sets the base only
    EXPECT_TRUE(clock.delays.empty());
    EXPECT_EQ(timer.totalmillis(), 2000);
    EXPECT_EQ(timer.frames(), 0);  // no counting while pacing
}

}  // namespace
