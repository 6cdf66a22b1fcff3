// Each circuit's road carries its racing lines: the surface lies just below
// every point (found by the same downward query the ships use), runs the
// whole width between the walls, and both walls, the visible one and the
// invisible collision one, stand on both edges facing the road.
#include "MeshQueries.h"
#include "PathGeometry.h"
#include "RaceFacts.h"
#include "WorldFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using G = PathGeometry;

constexpr float kSurfaceTolerance = 0.01f;   // a point may sit this far into the surface (float rounding)
constexpr float kMaxGapBelowLine = 0.5f;     // the surface is no further below a point than this
constexpr float kWallDistanceLow = 10.5f;    // walls stand this far out from the centreline ...
constexpr float kWallDistanceHigh = 13.5f;   // ... at most this far
constexpr float kProbeReach = 30.0f;         // how far the sideways probes look
constexpr int kSurfaceSamples = 400;         // stations probed across the road
constexpr int kAcrossSamples = 9;
constexpr float kDrivableHalfWidth = 11.5f;  // the ships drive on this much of the road
// Heights above the road at which a ship's proxy can meet a wall: the ship
// hovers 3 up, its proxy reaching from about 2.3 to 3.8.
constexpr float kShipHeights[] = {2.0f, 3.0f, 4.5f};

class TrackSurfaceTest : public ::testing::TestWithParam<int> {
protected:
    std::string name() const { return WorldFiles::trackName(GetParam()); }
    const OctreeBlock& road() const { return WorldFiles::mesh(name()); }
    const std::vector<Vector3D>& path() const { return WorldFiles::racingLine(GetParam(), -1); }
};

TEST_P(TrackSurfaceTest, TheRoadLiesJustBelowEveryPointOfEveryRacingLine)
{
    for (int slot = -1; slot < RaceFacts::kEnemySlots; ++slot) {
        const auto& line = WorldFiles::racingLine(GetParam(), slot);
        int missing = 0, misplaced = 0;
        for (const Vector3D& p : line) {
            // Where the game looks: from the lifted point straight down.
            const auto hit = MeshQueries::below(road(), G::lifted(p, RaceFacts::kPathLift));
            if (!hit) {
                ++missing;
                continue;
            }
            const float gap = p.y - hit->y;
            if (gap < -kSurfaceTolerance || gap > kMaxGapBelowLine)
                ++misplaced;
        }
        EXPECT_EQ(missing, 0) << "slot " << slot << ": points with no road below";
        EXPECT_EQ(misplaced, 0) << "slot " << slot << ": points not resting on the road";
    }
}

TEST_P(TrackSurfaceTest, ThePlayerFindsTheRoadAnywhereBetweenTheWalls)
{
    const auto& line = path();
    int missing = 0;
    for (int s = 0; s < kSurfaceSamples; ++s) {
        const std::size_t k = std::size_t(s) * line.size() / kSurfaceSamples;
        for (int a = 0; a < kAcrossSamples; ++a) {
            const float lateral = -kDrivableHalfWidth + 2.0f * kDrivableHalfWidth * a / (kAcrossSamples - 1);
            const Vector3D p = G::plus(line[k], G::scaled(G::right(line, k), lateral));
            const auto hit = MeshQueries::below(road(), G::lifted(p, RaceFacts::kPlayerHover));
            if (!hit || std::fabs(hit->y - p.y) > 1.0f)
                ++missing;
        }
    }
    EXPECT_EQ(missing, 0);
}

TEST_P(TrackSurfaceTest, CollisionWallsStandOnBothEdgesAtEveryShipHeight)
{
    const OctreeBlock& walls = WorldFiles::mesh(name() + "border_collision");
    const auto& line = path();
    for (int s = 0; s < kSurfaceSamples; ++s) {
        const std::size_t k = std::size_t(s) * line.size() / kSurfaceSamples;
        for (const float height : kShipHeights)
            for (const float side : {-1.0f, 1.0f}) {
                const Vector3D from = G::lifted(line[k], height);
                const Vector3D to = G::plus(from, G::scaled(G::right(line, k), side * kProbeReach));
                const auto hit = MeshQueries::firstHit(walls, from, to);
                ASSERT_TRUE(hit.has_value()) << "point " << k << " side " << side << " height " << height;
                const float distance = G::flatDistance(*hit, from);
                EXPECT_GT(distance, kWallDistanceLow) << "point " << k;
                EXPECT_LT(distance, kWallDistanceHigh) << "point " << k;
            }
    }
}

TEST_P(TrackSurfaceTest, VisibleWallsStandOnBothEdges)
{
    const OctreeBlock& walls = WorldFiles::mesh(name() + "border");
    const auto& line = path();
    for (int s = 0; s < kSurfaceSamples; ++s) {
        const std::size_t k = std::size_t(s) * line.size() / kSurfaceSamples;
        for (const float side : {-1.0f, 1.0f}) {
            const Vector3D from = G::lifted(line[k], 1.0f);
            const Vector3D to = G::plus(from, G::scaled(G::right(line, k), side * kProbeReach));
            const auto hit = MeshQueries::firstHit(walls, from, to);
            ASSERT_TRUE(hit.has_value()) << "point " << k << " side " << side;
            EXPECT_GT(G::flatDistance(*hit, from), kWallDistanceLow);
            EXPECT_LT(G::flatDistance(*hit, from), kWallDistanceHigh);
        }
    }
}

TEST_P(TrackSurfaceTest, CollisionWallFacesPointAtTheRoad)
{
    // A ship that touches a wall is pushed along the face's normal until it is
    // free: every normal must point back onto the road, level.
    const OctreeBlock& walls = WorldFiles::mesh(name() + "border_collision");
    const auto& line = path();
    int wrong = 0;
    for (uint32_t f = 0; f < walls.faceCount(); ++f) {
        Vector3D corners[3];
        MeshQueries::face(walls, f, corners);
        const Vector3D centre = G::scaled(G::plus(G::plus(corners[0], corners[1]), corners[2]), 1.0f / 3.0f);
        std::size_t nearest = 0;
        float best = 1e9f;
        for (std::size_t k = 0; k < line.size(); k += 2) {
            const float d = G::flatDistance(line[k], centre);
            if (d < best) {
                best = d;
                nearest = k;
            }
        }
        Vector3D towardsRoad = G::minus(line[nearest], centre);
        towardsRoad.y = 0.0f;
        const Vector3D n = MeshQueries::faceNormal(walls, f);
        if (G::dot(n, towardsRoad) / G::length(towardsRoad) < 0.9f || std::fabs(n.y) > 0.01f)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "of " << walls.faceCount() << " faces";
}

TEST_P(TrackSurfaceTest, TheRoadSurfaceFacesUp)
{
    int down = 0;
    for (uint32_t f = 0; f < road().faceCount(); ++f)
        down += MeshQueries::faceNormal(road(), f).y <= 0.9f;
    EXPECT_EQ(down, 0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackSurfaceTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& testCase) { return "track" + std::to_string(testCase.param + 1); });

}  // namespace
