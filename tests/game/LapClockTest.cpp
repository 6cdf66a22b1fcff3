// The race's lap clock without a window: the ticks at which the laps began,
// the laps' ticks and seconds as many as the race has, the placing kept at
// the finish whatever follows, and a clock that starts over.
#include "game/LapClock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// One lap change: the tick, the placing then, and whether it finished the race.
struct Change {
    int32_t tick;
    int16_t placing;
    bool finishes;
};

LapClock clockAfter(const std::vector<Change>& changes)
{
    LapClock clock;
    for (const Change& c : changes)
        clock.lapStarted(c.tick, c.placing, c.finishes);
    return clock;
}

// What the tick-counting wall clock gave for a lap from tick `from` to tick
// `to`: the end's seconds less the start's, each a tick count over 60.
double secondsOnTheTickClock(int32_t from, int32_t to)
{
    const double ticksPerSecond = 60.0;
    return to / ticksPerSecond - from / ticksPerSecond;
}

TEST(LapClockTest, CountsTheLapsUpToTheRacesAndKeepsTheFinishingPlacing)
{
    const struct Case {
        const char* name;
        std::vector<Change> changes;
        std::size_t laps;
        std::vector<int32_t> lapTicks;
        bool finished;
        int16_t finishPlacing;
    } cases[] = {
        {"not started", {}, 3, {}, false, 0},
        {"on the first lap", {{181, 9, false}}, 3, {}, false, 0},
        {"two laps driven", {{181, 9, false}, {2000, 4, false}, {3700, 2, false}}, 3, {1819, 1700}, false, 0},
        {"finished third",
         {{181, 9, false}, {2000, 4, false}, {3700, 2, false}, {5450, 3, true}},
         3,
         {1819, 1700, 1750},
         true,
         3},
        {"driven on after the finish: the race is its three laps and its placing stays",
         {{181, 9, false}, {2000, 4, false}, {3700, 2, false}, {5450, 3, true}, {7000, 1, false}},
         3,
         {1819, 1700, 1750},
         true,
         3},
        {"a one-lap race finished first", {{181, 5, false}, {1900, 1, true}}, 1, {1719}, true, 1},
    };
    for (const Case& c : cases) {
        const LapClock clock = clockAfter(c.changes);
        EXPECT_EQ(clock.startTicks().size(), c.changes.size()) << c.name;
        EXPECT_EQ(clock.lapTicks(c.laps), c.lapTicks) << c.name;
        EXPECT_EQ(clock.finished(), c.finished) << c.name;
        EXPECT_EQ(clock.finishPlacing(), c.finishPlacing) << c.name;
        EXPECT_EQ(clock.lapSeconds(c.laps).size(), c.lapTicks.size()) << c.name;
    }
}

// The results and the records were always the tick clock's differences; a
// lap from tick 180 to tick 2000 is 30.333333333333336 s that way, one bit
// more than 1820 ticks over 60.
TEST(LapClockTest, SecondsAreTheTickClocksDifferencesToTheBit)
{
    const LapClock clock = clockAfter({{180, 9, false}, {2000, 5, false}, {3777, 2, false}, {5601, 1, true}});
    const std::vector<double> seconds = clock.lapSeconds(3);
    ASSERT_EQ(seconds.size(), 3u);
    EXPECT_EQ(seconds[0], secondsOnTheTickClock(180, 2000));
    EXPECT_NE(seconds[0], 1820 / 60.0) << "the difference of the ends, not the ticks over 60";
    EXPECT_EQ(seconds[1], secondsOnTheTickClock(2000, 3777));
    EXPECT_EQ(seconds[2], secondsOnTheTickClock(3777, 5601));
    EXPECT_EQ(clock.startSeconds(), 3.0);
    EXPECT_EQ(LapClock{}.startSeconds(), 0.0) << "no start yet";
}

TEST(LapClockTest, ARestartForgetsTheLapsAndTheFinish)
{
    LapClock clock = clockAfter({{181, 9, false}, {2000, 4, false}, {3700, 2, false}, {5450, 3, true}});
    clock.restart();
    EXPECT_TRUE(clock.startTicks().empty());
    EXPECT_FALSE(clock.finished());
    EXPECT_EQ(clock.finishPlacing(), 0);
    EXPECT_TRUE(clock.lapTicks(3).empty());

    clock.lapStarted(240, 6, false);
    clock.lapStarted(2100, 2, true);
    EXPECT_EQ(clock.lapTicks(1), (std::vector<int32_t>{1860}));
    EXPECT_EQ(clock.finishPlacing(), 2) << "the new race's finish only";
    EXPECT_EQ(clock.startSeconds(), 4.0);
}

}  // namespace
