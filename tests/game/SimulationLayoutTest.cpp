// Where the race world puts things, worked out without a window: the
// computer ships' grid, the windmill hubs and the helicopter's circle.
#include "game/Simulation.h"

#include <gtest/gtest.h>

namespace {

TEST(SimulationLayoutTest, GridOnAThousandPointLineStraddlesTheStartLine)
{
    // Five ships wait behind the line on lap 0, three stand past it on lap 1.
    const int32_t expectedIndex[Simulation::kEnemySlots] = {820, 860, 900, 940, 980, 20, 60, 100};
    const int16_t expectedRound[Simulation::kEnemySlots] = {0, 0, 0, 0, 0, 1, 1, 1};
    for (int slot = 0; slot < Simulation::kEnemySlots; ++slot) {
        const EnemyGridSlot grid = Simulation::enemyGridSlot(slot, 1000);
        EXPECT_EQ(grid.trackpoint, expectedIndex[slot]) << "slot " << slot;
        EXPECT_EQ(grid.round, expectedRound[slot]) << "slot " << slot;
    }
}

TEST(SimulationLayoutTest, GridIndicesWrapIntoTheLine)
{
    struct Case {
        int slot;
        int32_t points;
        int32_t index;
    };
    const Case cases[] = {
        {0, 180, 0},    // exactly one grid length: slot 0 on the line itself
        {4, 181, 161},  // 20 behind the line
        {7, 181, 100},  // past the line, no wrap
        {0, 150, 120},  // a line shorter than the grid wraps more than once ...
        {0, 100, 20},   // ... and never gives a negative index
        {2, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Simulation::enemyGridSlot(c.slot, c.points).trackpoint, c.index)
            << "slot " << c.slot << " of " << c.points << " points";
}

TEST(SimulationLayoutTest, WindmillHubsScaleTheSurveyIntoTheWorld)
{
    struct Case {
        int row;
        Vector3D hub;
    };
    // (1.5 a, 1.5 c + 85, -1.5 b), worked out by hand from the survey rows.
    const Case cases[] = {
        {0, {102.753f, -110.420f, 1384.521f}},
        {4, {233.097f, -141.9395f, 1203.1275f}},  // the one that stands still
        {9, {813.234f, -99.569f, 1130.076f}},
        {24, {808.389f, -74.447f, 182.124f}},
    };
    for (const Case& c : cases) {
        const Vector3D hub = Simulation::windmillPosition(c.row);
        EXPECT_NEAR(hub.x, c.hub.x, 1e-3f) << "row " << c.row;
        EXPECT_NEAR(hub.y, c.hub.y, 1e-3f) << "row " << c.row;
        EXPECT_NEAR(hub.z, c.hub.z, 1e-3f) << "row " << c.row;
    }
}

TEST(SimulationLayoutTest, HelicopterCirclesTheOriginOnceEveryThousandPiTicks)
{
    struct Case {
        int32_t tick;
        Vector3D position;
    };
    const Case cases[] = {
        {0, {500.0f, -80.0f, 0.0f}},
        {1, {499.999f, -80.0f, 1.0f}},
        {785, {0.398f, -80.0f, 500.0f}},     // a quarter turn is 250 pi ticks
        {1571, {-500.0f, -80.0f, -0.204f}},  // half a turn
        {3142, {500.0f, -80.0f, 0.407f}},    // all the way round
        {-785, {0.398f, -80.0f, -500.0f}},
    };
    for (const Case& c : cases) {
        const Vector3D p = Simulation::helicopterPosition(c.tick);
        EXPECT_NEAR(p.x, c.position.x, 1e-3f) << "tick " << c.tick;
        EXPECT_EQ(p.y, c.position.y) << "tick " << c.tick;
        EXPECT_NEAR(p.z, c.position.z, 1e-3f) << "tick " << c.tick;
    }
}

}  // namespace
