// The landscape around the circuits: it reaches far enough that no edge of
// the world shows near a track, stays inside the sky and the far plane,
// leaves the helicopter's circle free, carries the town, and never buries a
// road.
#include "MeshQueries.h"
#include "PathGeometry.h"
#include "RaceFacts.h"
#include "WorldFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using G = PathGeometry;

// Each track point is measured against the four sides of the ground's bounding box, so the margin
// holds per side and not as a sum.
constexpr float kMinMargin = 1500.0f;       // ground beyond every track point, each way
constexpr float kHeliClearBelow = -100.0f;  // the circle's air from here up to -60 stays free
// The ground is sampled on these two radii besides RaceFacts::kHeliRadius; building corners are
// checked over the band widened by 10, from 460 to 540.
constexpr float kHeliRingInner = 470.0f, kHeliRingOuter = 530.0f;
// One sample every 2 degrees, which is why the failure message prints a * 2 as the angle; change
// both together.
constexpr int kRingSamples = 180;
constexpr float kRoadReach = 13.2f;
constexpr float kRoadClearance = 0.05f;     // the ground stays this far under the road surface
constexpr int kRoadSamples = 300;
constexpr float kHillRange = 150.0f;        // hills and valleys: the ground varies this much near the tracks

// Handed on by reference, so the loops below can call it at each step without copying the points.
const std::vector<Vector3D>& path(int track)
{
    return WorldFiles::racingLine(track, -1);
}

TEST(LandscapeTest, ReachesWellBeyondEveryCircuitAndStaysInsideTheSkyAndFarPlane)
{
    const MeshQueries::Bounds b = MeshQueries::bounds(WorldFiles::mesh("terrain"));
    for (int t = 0; t < RaceFacts::kTrackCount; ++t)
        for (const Vector3D& p : path(t)) {
            ASSERT_GT(p.x - b.low.x, kMinMargin);
            ASSERT_GT(b.high.x - p.x, kMinMargin);
            ASSERT_GT(p.z - b.low.z, kMinMargin);
            ASSERT_GT(b.high.z - p.z, kMinMargin);
            // The farthest corner of the ground stays within the camera's far plane.
            const float farthest = std::hypot(std::max(p.x - b.low.x, b.high.x - p.x), std::max(p.z - b.low.z, b.high.z - p.z));
            // With ground from -3000 to 3000 on both axes, a point at x 1000, z 0 is at most 4000
            // and 3000 away, so 5000 from the farthest corner. Heights are left out.
            ASSERT_LT(farthest, RaceFacts::kFarPlane);
        }
    // Between the lowest and highest ground neither extreme is farther off in height than the
    // whole range, so one check covers every height in between.
    EXPECT_LT(b.high.y - b.low.y, RaceFacts::kSkyHalfSize) << "from any track the sky cube hides the ground's extremes";
}

TEST(LandscapeTest, MountainsCloseTheHorizonAtTheEdgeOfTheWorld)
{
    const OctreeBlock& terrain = WorldFiles::mesh("terrain");
    const MeshQueries::Bounds b = MeshQueries::bounds(terrain);
    float highestTrack = -1e9f;
    for (int t = 0; t < RaceFacts::kTrackCount; ++t)
        for (const Vector3D& p : path(t))
            highestTrack = std::max(highestTrack, p.y);
    double edgeSum = 0.0;
    int edgeCount = 0;
    for (uint32_t v = 0; v < terrain.vertexCount(); ++v) {
        const Vector3D p = MeshQueries::vertex(terrain, v);
        // Exact comparison works because the bounds are copies of these same vertex coordinates; a
        // corner vertex lies on two sides but counts once.
        if (p.x == b.low.x || p.x == b.high.x || p.z == b.low.z || p.z == b.high.z) {
            edgeSum += p.y;
            ++edgeCount;
        }
    }
    // Stops the test before the division below could divide by zero.
    ASSERT_GT(edgeCount, 0);
    // The mean is tested, so single low vertices may pass: with the highest track point at 50, the
    // edge must average above 250.
    EXPECT_GT(edgeSum / edgeCount, highestTrack + 200.0f);
}

TEST(LandscapeTest, TheHelicoptersCircleIsFreeOfGroundAndBuildings)
{
    const OctreeBlock& terrain = WorldFiles::mesh("terrain");
    for (const float radius : {kHeliRingInner, RaceFacts::kHeliRadius, kHeliRingOuter})
        for (int a = 0; a < kRingSamples; ++a) {
            const float angle = 2.0f * 3.14159265f * a / kRingSamples;
            const Vector3D above{radius * std::cos(angle), 1000.0f, radius * std::sin(angle)};
            const auto ground = MeshQueries::groundBelow(terrain, above);
            // ASSERT, because the next line reads the optional and must not run on an empty one.
            ASSERT_TRUE(ground.has_value());
            EXPECT_LT(ground->y, kHeliClearBelow) << "radius " << radius << " angle " << a * 2;
        }
    const OctreeBlock& town = WorldFiles::mesh("buildings");
    for (uint32_t v = 0; v < town.vertexCount(); ++v) {
        const Vector3D p = MeshQueries::vertex(town, v);
        const float r = std::hypot(p.x, p.z);
        EXPECT_FALSE(r > kHeliRingInner - 10.0f && r < kHeliRingOuter + 10.0f && p.y > kHeliClearBelow)
            << p.x << " " << p.y << " " << p.z;
    }
}

TEST(LandscapeTest, TheTownStandsOnTheGround)
{
    // Every face that looks down is the underside of a building, and lies
    // below the ground: nothing floats.
    const OctreeBlock& terrain = WorldFiles::mesh("terrain");
    const OctreeBlock& town = WorldFiles::mesh("buildings");
    int floating = 0, undersides = 0;
    for (uint32_t f = 0; f < town.faceCount(); ++f) {
        // A normal of y -1 points straight down; -0.9 lets through faces tilted up to about 26
        // degrees from that. Zero-area faces have a zero normal and are skipped.
        if (MeshQueries::faceNormal(town, f).y > -0.9f)
            continue;
        ++undersides;
        Vector3D c[3];
        MeshQueries::face(town, f, c);
        for (const Vector3D& corner : c) {
            // The query only looks downwards, so it starts far above the corner; started at the
            // corner it could not find ground lying over it.
            const auto ground = MeshQueries::groundBelow(terrain, G::lifted(corner, 1000.0f));
            ASSERT_TRUE(ground.has_value());
            floating += corner.y > ground->y;
        }
    }
    // Without this, a town with no undersides would pass with nothing checked.
    EXPECT_GT(undersides, 0);
    EXPECT_EQ(floating, 0);
}

TEST(LandscapeTest, NoRoadIsBuriedInTheGround)
{
    const OctreeBlock& terrain = WorldFiles::mesh("terrain");
    for (int t = 0; t < RaceFacts::kTrackCount; ++t) {
        int buried = 0;
        for (int s = 0; s < kRoadSamples; ++s) {
            // Spreads the samples evenly over the path: with 1000 points, sample 1 takes point 3
            // and sample 299 point 996, so k stays below the size.
            const std::size_t k = std::size_t(s) * path(t).size() / kRoadSamples;
            for (const float lateral : {-kRoadReach, -6.0f, 0.0f, 6.0f, kRoadReach}) {
                const Vector3D p = G::plus(path(t)[k], G::scaled(G::right(path(t), k), lateral));
                const auto ground = MeshQueries::groundBelow(terrain, G::lifted(p, 500.0f));
                // For a road point at height 10, ground at 9.97 counts as buried and ground at
                // 9.94 does not. A sample with no ground under it is not counted.
                buried += ground && ground->y > p.y - kRoadClearance;
            }
        }
        EXPECT_EQ(buried, 0) << "track " << t + 1;
    }
}

TEST(LandscapeTest, HasHillsAndValleysAroundTheCircuits)
{
    const OctreeBlock& terrain = WorldFiles::mesh("terrain");
    // Starting inverted makes the final check fail if no sample finds ground, as high - low is
    // then hugely negative.
    float low = 1e9f, high = -1e9f;
    for (int t = 0; t < RaceFacts::kTrackCount; ++t)
        for (std::size_t k = 0; k < path(t).size(); k += 50)
            for (const float lateral : {-300.0f, -150.0f, 150.0f, 300.0f}) {
                const Vector3D p = G::plus(path(t)[k], G::scaled(G::right(path(t), k), lateral));
                const auto ground = MeshQueries::groundBelow(terrain, G::lifted(p, 2000.0f));
                if (ground) {
                    low = std::min(low, ground->y);
                    high = std::max(high, ground->y);
                }
            }
    // The spread is taken over the samples of all tracks together, not for each track.
    EXPECT_GT(high - low, kHillRange);
}

}  // namespace
