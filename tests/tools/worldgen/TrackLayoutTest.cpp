// The three circuits share one landscape and are all drawn at once: they
// must not overlap each other or themselves, must keep clear of the
// windmills, the town and the helicopter's circle, and each must be a real
// circuit with straights, sweeping bends, hairpins and climbs.
#include "MeshQueries.h"
#include "PathGeometry.h"
#include "RaceFacts.h"
#include "WorldFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using G = PathGeometry;

constexpr float kRoadReach = 13.2f;            // centreline to the outer face of a wall
constexpr float kTrackGap = 60.0f;             // open ground between two circuits
constexpr float kSelfGap = 20.0f;              // open ground between two parts of one circuit
constexpr float kSelfSkip = 150.0f;            // along the lap, closer parts are neighbours
constexpr float kBladeRadiusMargin = 40.0f;    // windmill blades and then some
constexpr float kBuildingGap = 30.0f;
constexpr float kHeliRingInner = 440.0f, kHeliRingOuter = 560.0f;  // the helicopter's circle and its rotor sweep
constexpr float kStraightLength = 200.0f;      // a straight: this long ...
constexpr float kStraightTurn = 0.02f;         // ... turning no more than this per point (degrees)
constexpr float kHairpinTurn = 150.0f;         // a hairpin: this much turn ...
constexpr float kHairpinLength = 300.0f;       // ... within this distance
constexpr float kSweeperRadiusLow = 100.0f, kSweeperRadiusHigh = 600.0f;
constexpr float kSweeperTurn = 40.0f;          // a sweeper turns this much in one go at that radius
constexpr float kClimb = 20.0f;                // a climb gains this much height ...
constexpr float kClimbLength = 800.0f;         // ... within this distance
constexpr float kShadowRadius = 2600.0f;       // the circuits, gate and windmills fit a sphere this big

const std::vector<Vector3D>& path(int track)
{
    return WorldFiles::racingLine(track, -1);
}

float lapLength(const std::vector<Vector3D>& line)
{
    float length = 0.0f;
    for (std::size_t k = 0; k < line.size(); ++k)
        length += G::flatDistance(line[k], line[(k + 1) % line.size()]);
    return length;
}

TEST(TrackLayoutTest, CircuitsKeepWellApart)
{
    for (int a = 0; a < RaceFacts::kTrackCount; ++a)
        for (int b = a + 1; b < RaceFacts::kTrackCount; ++b) {
            float nearest = 1e9f;
            for (const Vector3D& p : path(a))
                for (std::size_t k = 0; k < path(b).size(); k += 2)
                    nearest = std::min(nearest, G::flatDistance(p, path(b)[k]));
            EXPECT_GT(nearest, 2.0f * kRoadReach + kTrackGap) << "track " << a + 1 << " and " << b + 1;
        }
}

TEST(TrackLayoutTest, NoCircuitRunsIntoItself)
{
    for (int t = 0; t < RaceFacts::kTrackCount; ++t) {
        const auto& line = path(t);
        const std::size_t n = line.size();
        const float step = lapLength(line) / float(n);
        const std::size_t skip = std::size_t(kSelfSkip / step);
        float nearest = 1e9f;
        for (std::size_t i = 0; i < n; i += 2)
            for (std::size_t j = i + skip; j + skip < n + i && j < n; j += 2)
                nearest = std::min(nearest, G::flatDistance(line[i], line[j]));
        EXPECT_GT(nearest, 2.0f * kRoadReach + kSelfGap) << "track " << t + 1;
    }
}

TEST(TrackLayoutTest, CircuitsKeepClearOfTheWindmills)
{
    for (int t = 0; t < RaceFacts::kTrackCount; ++t)
        for (int row = 0; row < RaceFacts::kWindmillCount; ++row) {
            float nearest = 1e9f;
            for (const Vector3D& p : path(t))
                nearest = std::min(nearest, G::flatDistance(p, RaceFacts::windmillHub(row)));
            EXPECT_GT(nearest, kRoadReach + kBladeRadiusMargin) << "track " << t + 1 << " windmill " << row;
        }
}

TEST(TrackLayoutTest, CircuitsKeepClearOfTheTownAndTheHelicopter)
{
    const OctreeBlock& town = WorldFiles::mesh("buildings");
    for (int t = 0; t < RaceFacts::kTrackCount; ++t) {
        float nearestBuilding = 1e9f;
        for (std::size_t k = 0; k < path(t).size(); k += 4) {
            const Vector3D p = path(t)[k];
            const float r = std::hypot(p.x, p.z);
            EXPECT_FALSE(r > kHeliRingInner - kRoadReach && r < kHeliRingOuter + kRoadReach)
                << "track " << t + 1 << " crosses the helicopter's circle at point " << k;
            for (uint32_t v = 0; v < town.vertexCount(); v += 3)
                nearestBuilding = std::min(nearestBuilding, G::flatDistance(p, MeshQueries::vertex(town, v)));
        }
        EXPECT_GT(nearestBuilding, kRoadReach + kBuildingGap) << "track " << t + 1;
    }
}

TEST(TrackLayoutTest, CircuitsAreDistinct)
{
    for (int a = 0; a < RaceFacts::kTrackCount; ++a)
        for (int b = a + 1; b < RaceFacts::kTrackCount; ++b) {
            EXPECT_GT(std::fabs(lapLength(path(a)) - lapLength(path(b))), 100.0f) << a + 1 << " and " << b + 1;
            EXPECT_GT(G::flatDistance(path(a)[0], path(b)[0]), 500.0f) << a + 1 << " and " << b + 1;
        }
}

TEST(TrackLayoutTest, AllCircuitsAndTheWindmillsFitOneShadowMap)
{
    std::vector<Vector3D> points;
    for (int t = 0; t < RaceFacts::kTrackCount; ++t)
        points.insert(points.end(), path(t).begin(), path(t).end());
    for (int row = 0; row < RaceFacts::kWindmillCount; ++row)
        points.push_back(RaceFacts::windmillHub(row));
    Vector3D low = points[0], high = points[0];
    for (const Vector3D& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    EXPECT_LT(0.5f * G::length(G::minus(high, low)), kShadowRadius);
}

class CircuitCharacterTest : public ::testing::TestWithParam<int> {
protected:
    const std::vector<Vector3D>& line() const { return path(GetParam()); }
    float step() const { return lapLength(line()) / float(line().size()); }
    std::size_t points(float distance) const { return std::size_t(distance / step()); }
    // The turn, degrees, summed over the `count` points from k on.
    float turnOver(std::size_t k, std::size_t count) const
    {
        float sum = 0.0f;
        for (std::size_t i = 0; i < count; ++i)
            sum += G::turnDegrees(line(), (k + i) % line().size());
        return sum;
    }
};

TEST_P(CircuitCharacterTest, HasAStraight)
{
    const std::size_t n = line().size(), run = points(kStraightLength);
    bool found = false;
    for (std::size_t k = 0; k < n && !found; ++k) {
        bool straight = true;
        for (std::size_t i = 0; i < run && straight; ++i)
            straight = std::fabs(G::turnDegrees(line(), (k + i) % n)) < kStraightTurn;
        found = straight;
    }
    EXPECT_TRUE(found);
}

TEST_P(CircuitCharacterTest, HasAHairpin)
{
    const std::size_t n = line().size(), run = points(kHairpinLength);
    float sharpest = 0.0f;
    for (std::size_t k = 0; k < n; k += 4)
        sharpest = std::max(sharpest, std::fabs(turnOver(k, run)));
    EXPECT_GT(sharpest, kHairpinTurn);
}

TEST_P(CircuitCharacterTest, HasASweepingBend)
{
    // A long bend of gentle radius: the turn per unit length stays low but adds up.
    const std::size_t n = line().size();
    const float radians = 3.14159265f / 180.0f;
    bool found = false;
    for (std::size_t k = 0; k < n && !found; k += 8) {
        std::size_t i = 0;
        float total = 0.0f;
        while (i < n) {
            const float turn = G::turnDegrees(line(), (k + i) % n);
            const float radius = std::fabs(turn) > 1e-4f ? step() / (std::fabs(turn) * radians) : 1e9f;
            if (radius < kSweeperRadiusLow || radius > kSweeperRadiusHigh)
                break;
            total += turn;
            ++i;
        }
        found = std::fabs(total) > kSweeperTurn;
    }
    EXPECT_TRUE(found);
}

TEST_P(CircuitCharacterTest, HasAClimb)
{
    const std::size_t n = line().size(), run = points(kClimbLength);
    float biggest = 0.0f;
    for (std::size_t k = 0; k < n; k += 8)
        for (std::size_t i = 1; i <= run; i += 8)
            biggest = std::max(biggest, line()[(k + i) % n].y - line()[k].y);
    EXPECT_GT(biggest, kClimb);
}

INSTANTIATE_TEST_SUITE_P(Tracks, CircuitCharacterTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& testCase) { return "track" + std::to_string(testCase.param + 1); });

}  // namespace
