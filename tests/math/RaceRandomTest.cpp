// The race's own generator: its draws follow from the seed alone, whatever
// else draws from rand() in between (the effects do, once per frame).
#include "math/RaceRandom.h"
#include "math/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

constexpr int kDraws = 1000;

// The generator comes in by reference, so a second call carries on where the first stopped. The
// rand() calls come before each draw, so even the first draw follows some.
std::vector<int32_t> draws(RaceRandom& random, int count, int randCallsBetween)
{
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) {
        for (int call = 0; call < randCallsBetween; ++call)
            (void)std::rand();
        values.push_back(random.draw());
    }
    return values;
}

TEST(RaceRandomTest, TheSameSeedDrawsTheSameHoweverOftenRandIsCalledBetween)
{
    // Each generator is built under a different srand() seed, so one that took anything from
    // rand(), in its constructor or in draw(), would give two unequal lists.
    std::srand(1);
    RaceRandom calm(42);
    std::srand(99);
    RaceRandom busy(42);
    EXPECT_EQ(draws(calm, kDraws, 0), draws(busy, kDraws, 37));
}

TEST(RaceRandomTest, ReseedingStartsTheSequenceAgainAndOtherSeedsDiffer)
{
    RaceRandom random(7);
    const std::vector<int32_t> first = draws(random, 20, 0);
    // By now 20 draws have moved the state on, so equality below shows that reseed() drops the old
    // position and matches a fresh construction from 7.
    random.reseed(7);
    EXPECT_EQ(draws(random, 20, 0), first);
    RaceRandom other(8);
    EXPECT_NE(draws(other, 20, 0), first);
}

TEST(RaceRandomTest, DrawsCoverTheWholeRangeAndNothingOutsideIt)
{
    RaceRandom random(3);
    std::set<int32_t> powerups;
    // Each extreme starts at the opposite end, so real draws have to pull them apart.
    int32_t lowest = kRandomDrawMax, highest = 0;
    for (int i = 0; i < 20 * kDraws; ++i) {
        const int32_t draw = random.draw();
        lowest = std::min(lowest, draw);
        highest = std::max(highest, draw);
        // The integer and float helpers draw from the same generator, between the raw draws being
        // measured.
        powerups.insert(random.intBetween(0, 4));
        const float angle = random.floatBetween(0.0f, 360.0f);
        ASSERT_GE(angle, 0.0f);
        ASSERT_LE(angle, 360.0f);
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, kRandomDrawMax);
    EXPECT_LT(lowest, 100) << "the low end is reached";
    EXPECT_GT(highest, kRandomDrawMax - 100) << "the high end is reached";
    EXPECT_EQ(powerups, (std::set<int32_t>{0, 1, 2, 3, 4})) << "every power-up can come out";
}

TEST(RaceRandomTest, TheStateMovesWithEveryDrawAndOnlyThen)
{
    RaceRandom random(5);
    // Both generators are seeded with 5, so state shared between them would show as a change here.
    const uint64_t start = random.state();
    // Another generator's draws, and the process-wide one's, leave it alone.
    RaceRandom other(5);
    other.draw();
    std::rand();
    EXPECT_EQ(random.state(), start);
    random.draw();
    EXPECT_NE(random.state(), start);
}

}  // namespace
