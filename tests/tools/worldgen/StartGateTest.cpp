// The race stands the gate at track-path point 1, 2 units above it, turned
// by the track's fixed yaw. Each track must run through it there, and its
// opening must clear the whole road, walls included, with room above.
#include "MeshQueries.h"
#include "PathGeometry.h"
#include "RaceFacts.h"
#include "WorldFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

using G = PathGeometry;

constexpr float kParallel = 0.0087f;      // sine of half a degree
constexpr float kRoadReach = 13.2f;       // centreline to the outer face of a wall
constexpr float kLateralStep = 0.6f;
constexpr float kHeightStep = 1.0f;
constexpr float kClearHeight = 14.0f;     // a ship, the walls and then some
constexpr float kPassReach = 12.0f;       // the probes start and end this far before and after the gate
constexpr float kMinOpeningHeight = 20.0f;
constexpr float kMaxFrameWidth = 30.0f;   // the ring stands within this of the centreline

class StartGateTest : public ::testing::TestWithParam<int> {
protected:
    int track() const { return GetParam(); }
    const std::vector<Vector3D>& line(int slot) const { return WorldFiles::racingLine(track(), slot); }
    // The gate's origin as the race places it.
    Vector3D gateOrigin() const { return G::lifted(line(-1)[1], RaceFacts::kPathLift); }
    // A world point in the gate's own frame (its yaw undone).
    Vector3D toGate(Vector3D world) const
    {
        const float yaw = RaceFacts::kGateYaw[std::size_t(track())] * 3.14159265f / 180.0f;
        const Vector3D d = G::minus(world, gateOrigin());
        const float c = std::cos(yaw), s = std::sin(yaw);
        return {c * d.x - s * d.z, d.y, s * d.x + c * d.z};
    }
    std::optional<Vector3D> gateHit(Vector3D from, Vector3D to) const
    {
        return MeshQueries::firstHit(WorldFiles::mesh("Stargate"), toGate(from), toGate(to));
    }
};

TEST_P(StartGateTest, EveryRacingLineRunsAlongTheGateAxisAtPointOne)
{
    const Vector3D axis = RaceFacts::gateAxis(track());
    for (int slot = -1; slot < RaceFacts::kEnemySlots; ++slot)
        for (std::size_t k : {std::size_t(0), std::size_t(1)}) {
            Vector3D d = G::minus(line(slot)[k + 1], line(slot)[k]);
            d.y = 0.0f;
            const float cross = (d.x * axis.z - d.z * axis.x) / G::length(d);
            EXPECT_LT(std::fabs(cross), kParallel) << "slot " << slot << " segment " << k;
        }
}

TEST_P(StartGateTest, ShipsPassThroughTheOpeningAnywhereOnTheRoad)
{
    const std::vector<Vector3D>& path = line(-1);
    const Vector3D road = path[1];
    const Vector3D ahead = G::forward(path, 1), right = G::right(path, 1);
    int blocked = 0;
    for (float lateral = -kRoadReach; lateral <= kRoadReach; lateral += kLateralStep)
        for (float height = 0.2f; height <= kClearHeight; height += kHeightStep) {
            const Vector3D at = G::lifted(G::plus(road, G::scaled(right, lateral)), height);
            blocked += gateHit(G::plus(at, G::scaled(ahead, -kPassReach)), G::plus(at, G::scaled(ahead, kPassReach)))
                           .has_value();
        }
    EXPECT_EQ(blocked, 0);
}

TEST_P(StartGateTest, TheRingFramesTheRoad)
{
    const std::vector<Vector3D>& path = line(-1);
    const Vector3D road = path[1];
    const Vector3D right = G::right(path, 1);
    const auto top = gateHit(G::lifted(road, 1.0f), G::lifted(road, 100.0f));
    ASSERT_TRUE(top.has_value()) << "nothing above the road at the gate";
    EXPECT_GT(top->y + gateOrigin().y - road.y, kMinOpeningHeight);
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3D from = G::lifted(road, 4.0f);
        const auto hit = gateHit(from, G::plus(from, G::scaled(right, side * 60.0f)));
        ASSERT_TRUE(hit.has_value()) << "the ring does not stand at side " << side;
        const float distance = std::hypot(hit->x, hit->z);  // in the gate's frame, from its origin
        EXPECT_GT(distance, kRoadReach);
        EXPECT_LT(distance, kMaxFrameWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, StartGateTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& testCase) { return "track" + std::to_string(testCase.param + 1); });

}  // namespace
