// What the novice's hands make of the autopilot's decisions: seen late,
// steered in taps, the throttle always held and the fire key never.
#include "game/NoviceHands.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// One character a tick: 'L' steer left, 'R' steer right, '.' neither.
Autopilot::Keys decision(char side)
{
    Autopilot::Keys keys;
    keys.left = side == 'L';
    keys.right = side == 'R';
    // What the novice must ignore: the autopilot lifting off and firing.
    keys.up = false;
    keys.space = true;
    return keys;
}

// The steering the hands hold for the decisions, tick by tick, with every
// tick's throttle and fire key checked on the way.
std::string steeringFor(const std::string& decisions)
{
    NoviceHands hands;
    std::string steering;
    for (std::size_t tick = 0; tick < decisions.size(); ++tick) {
        const Autopilot::Keys keys = hands.keysFor(decision(decisions[tick]));
        EXPECT_TRUE(keys.up) << "the throttle is held at tick " << tick;
        EXPECT_FALSE(keys.space) << "nothing is fired at tick " << tick;
        EXPECT_FALSE(keys.left && keys.right) << "one side at a time at tick " << tick;
        steering += keys.left ? 'L' : keys.right ? 'R' : '.';
    }
    return steering;
}

std::string ticksOf(char side, int32_t count)
{
    return std::string(std::size_t(count), side);
}

constexpr int32_t kLate = NoviceHands::kReactionTicks;
constexpr int32_t kTap = NoviceHands::kShortestTapTicks;

TEST(NoviceHandsTest, ReactsAQuarterOfASecondLateInTapsOfAtLeastNineTicks)
{
    EXPECT_EQ(kLate, 15) << "250 ms at 60 ticks a second";
    EXPECT_EQ(kTap, 9) << "0.15 s at 60 ticks a second";
    struct Case {
        const char* name;
        std::string decisions;
        std::string steering;
    };
    const std::string idle = ticksOf('.', 40);
    const Case cases[] = {
        {"nothing to steer", idle, idle},
        {"a one-tick steer becomes a tap, seen late", "R" + ticksOf('.', 39),
         ticksOf('.', kLate) + ticksOf('R', kTap) + ticksOf('.', 40 - kLate - kTap)},
        {"a steer held longer than a tap is held as long", ticksOf('L', 20) + ticksOf('.', 20),
         ticksOf('.', kLate) + ticksOf('L', 20) + ticksOf('.', 5)},
        {"a change of side within a tap is missed", "RRRLLL" + ticksOf('.', 34),
         ticksOf('.', kLate) + ticksOf('R', kTap) + ticksOf('.', 40 - kLate - kTap)},
        {"a gap within a tap is steered through", "RR..RR" + ticksOf('.', 34),
         ticksOf('.', kLate) + ticksOf('R', kTap) + ticksOf('.', 40 - kLate - kTap)},
        {"a change of side after a tap is a new tap", ticksOf('L', kTap) + "R" + ticksOf('.', 30),
         ticksOf('.', kLate) + ticksOf('L', kTap) + ticksOf('R', kTap) + ticksOf('.', 40 - kLate - 2 * kTap)},
        {"side to side, each held longer than a tap", ticksOf('R', 12) + ticksOf('L', 12) + ticksOf('.', 16),
         ticksOf('.', kLate) + ticksOf('R', 12) + ticksOf('L', 12) + ticksOf('.', 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(steeringFor(c.decisions), c.steering) << c.name << "\n  decided " << c.decisions;
}

TEST(NoviceHandsTest, TheSameDecisionsGiveTheSameKeys)
{
    std::string decisions;
    for (int32_t tick = 0; tick < 300; ++tick)
        decisions += "LR..R.L"[(tick * tick + 3 * tick) % 7];
    const std::string first = steeringFor(decisions);
    EXPECT_EQ(steeringFor(decisions), first);
    EXPECT_NE(first.find('L'), std::string::npos);
    EXPECT_NE(first.find('R'), std::string::npos);
}

}  // namespace
