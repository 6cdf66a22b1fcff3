// The 25 windmills: the static mesh holds a tower under every hub the race
// hangs a blade set on, standing on the terrain; the blade set turns about
// its own z axis and clears the ground and its neighbours.
#include "MeshQueries.h"
#include "PathGeometry.h"
#include "RaceFacts.h"
#include "WorldFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using G = PathGeometry;

constexpr float kTowerHeight = 85.0f;      // the hubs stand this high over the towers' feet
constexpr float kFootTolerance = 4.0f;     // the ground under a hub lies within this of the foot
constexpr float kNacelleReach = 3.0f;      // the nacelle's top lies within this above the hub
constexpr float kTowerRadius = 4.0f;       // tower vertices lie within this of the hub's vertical
constexpr float kTowerReach = 10.0f;       // the nacelle reaches this far from the hub's vertical
constexpr float kMinBladeRadius = 20.0f, kMaxBladeRadius = 40.0f;
constexpr float kMaxBladeDepth = 5.0f;     // the blade set is flat along its axis
constexpr float kAxisTolerance = 1.0f;     // its turning axis passes through its origin
constexpr float kBladeSlab = 6.0f;         // blades of two mills can only meet within this in z
constexpr float kGroundClearance = 5.0f;

float bladeRadius()
{
    const auto b = MeshQueries::bounds(WorldFiles::mesh("windmilltop"));
    return std::max({-b.low.x, b.high.x, -b.low.y, b.high.y});
}

TEST(WindmillsTest, EveryHubSitsInANacelle)
{
    // From the hub every way out meets the nacelle's skin close by.
    const OctreeBlock& mills = WorldFiles::mesh("windmills");
    const Vector3D ways[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int row = 0; row < RaceFacts::kWindmillCount; ++row) {
        const Vector3D hub = RaceFacts::windmillHub(row);
        for (const Vector3D& way : ways) {
            const auto hit = MeshQueries::nearestHit(mills, hub, G::plus(hub, G::scaled(way, kNacelleReach * 3.0f)));
            EXPECT_TRUE(hit.has_value()) << "row " << row << " way " << way.x << " " << way.y << " " << way.z;
        }
    }
}

TEST(WindmillsTest, TheStaticMeshHoldsTheTwentyFiveTowersAndNothingElse)
{
    // Every part of the mesh belongs to the tower under one of the hubs.
    const OctreeBlock& mills = WorldFiles::mesh("windmills");
    int stray = 0;
    for (uint32_t v = 0; v < mills.vertexCount(); ++v) {
        const Vector3D p = MeshQueries::vertex(mills, v);
        float nearest = 1e9f;
        for (int row = 0; row < RaceFacts::kWindmillCount; ++row)
            nearest = std::min(nearest, G::flatDistance(p, RaceFacts::windmillHub(row)));
        stray += nearest > kTowerReach;
    }
    EXPECT_EQ(stray, 0);
}

TEST(WindmillsTest, EveryTowerStandsOnTheTerrain)
{
    const OctreeBlock& mills = WorldFiles::mesh("windmills");
    const OctreeBlock& terrain = WorldFiles::mesh("terrain");
    for (int row = 0; row < RaceFacts::kWindmillCount; ++row) {
        const Vector3D hub = RaceFacts::windmillHub(row);
        const auto ground = MeshQueries::groundBelow(terrain, G::lifted(hub, 500.0f));
        ASSERT_TRUE(ground.has_value()) << "row " << row;
        EXPECT_NEAR(ground->y, hub.y - kTowerHeight, kFootTolerance) << "row " << row;
        // The tower reaches down into the ground: nothing floats.
        float lowest = 1e9f;
        for (uint32_t v = 0; v < mills.vertexCount(); ++v) {
            const Vector3D p = MeshQueries::vertex(mills, v);
            if (G::flatDistance(p, hub) < kTowerRadius)
                lowest = std::min(lowest, p.y);
        }
        EXPECT_LT(lowest, ground->y) << "row " << row;
    }
}

TEST(WindmillsTest, TheBladeSetTurnsAboutItsLocalZAxis)
{
    const auto b = MeshQueries::bounds(WorldFiles::mesh("windmilltop"));
    EXPECT_NEAR(0.5f * (b.low.x + b.high.x), 0.0f, kAxisTolerance + bladeRadius() * 0.15f);
    EXPECT_LT(b.high.z - b.low.z, kMaxBladeDepth);
    EXPECT_GT(bladeRadius(), kMinBladeRadius);
    EXPECT_LT(bladeRadius(), kMaxBladeRadius);
    // Balanced: the vertices' mean lies on the axis.
    const OctreeBlock& top = WorldFiles::mesh("windmilltop");
    float sx = 0.0f, sy = 0.0f;
    for (uint32_t v = 0; v < top.vertexCount(); ++v) {
        sx += MeshQueries::vertex(top, v).x;
        sy += MeshQueries::vertex(top, v).y;
    }
    EXPECT_NEAR(sx / top.vertexCount(), 0.0f, kAxisTolerance);
    EXPECT_NEAR(sy / top.vertexCount(), 0.0f, kAxisTolerance);
}

TEST(WindmillsTest, TurningBladesClearTheGround)
{
    const OctreeBlock& terrain = WorldFiles::mesh("terrain");
    const float radius = bladeRadius();
    for (int row = 0; row < RaceFacts::kWindmillCount; ++row) {
        const Vector3D hub = RaceFacts::windmillHub(row);
        // The blade tips sweep a circle in the plane z = hub.z.
        for (int a = 0; a < 36; ++a) {
            const float angle = 3.14159265f * 2.0f * a / 36.0f;
            const Vector3D tip{hub.x + radius * std::cos(angle), hub.y + radius * std::sin(angle), hub.z};
            const auto ground = MeshQueries::groundBelow(terrain, G::lifted(tip, 500.0f));
            ASSERT_TRUE(ground.has_value());
            EXPECT_GT(tip.y - ground->y, kGroundClearance) << "row " << row << " angle " << a * 10;
        }
    }
}

TEST(WindmillsTest, NeighbouringBladesNeverMeet)
{
    const float radius = bladeRadius();
    for (int a = 0; a < RaceFacts::kWindmillCount; ++a)
        for (int b = a + 1; b < RaceFacts::kWindmillCount; ++b) {
            const Vector3D p = RaceFacts::windmillHub(a), q = RaceFacts::windmillHub(b);
            if (std::fabs(p.z - q.z) < kBladeSlab) {
                EXPECT_GT(std::hypot(p.x - q.x, p.y - q.y), 2.0f * radius) << a << " and " << b;
            }
        }
}

}  // namespace
