// The ships, their collision proxies, the helicopter with its rotors, the
// bonus box and the weapons: sizes and orientations that fit the race's
// fixed offsets (exhaust fires, rotor hubs) and its collision tests.
#include "MeshQueries.h"
#include "PathGeometry.h"
#include "RaceFacts.h"
#include "WorldFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

using G = PathGeometry;
using Bounds = MeshQueries::Bounds;

// Measures generated meshes by bounding box, nearest vertex and face normal, and compares the
// results with limits set here and the fire and rotor offsets in RaceFacts. The ship tests run
// once for each entry of kShips and find the hull and its proxy by that entry's name; the other
// tests ask WorldFiles for meshes by fixed names or loop over the ships themselves. Axes are
// numbered 0, 1, 2 for x, y, z, and a nose points along -z, so forward reach is the negated low z.
constexpr float kMinShipLength = 2.0f, kMaxShipLength = 4.6f;
constexpr float kMaxShipWidth = 3.4f, kMaxShipHeight = 1.6f;
constexpr float kEngineReach = 0.3f;     // some hull vertex lies this close to every fire
constexpr float kTailTolerance = 0.2f;   // the hull ends where the fires start
constexpr float kProxySlack = 0.3f;      // a proxy is at most this much bigger than its hull on any side
constexpr float kHubReach = 0.6f;        // the helicopter has structure this close to each rotor hub
constexpr float kMinHeliLength = 17.0f, kMaxHeliLength = 24.0f;
constexpr float kRotorFlatness = 1.0f;

float extent(const Bounds& b, int axis)
{
    return axis == 0 ? b.high.x - b.low.x : axis == 1 ? b.high.y - b.low.y : b.high.z - b.low.z;
}

// Measures to vertices, not to surfaces, so a point in the middle of a large face can still be far
// away. A mesh without vertices gives 1e9, which fails the "closer than" checks instead of passing
// them.
float nearestVertex(const OctreeBlock& mesh, Vector3D p)
{
    float best = 1e9f;
    for (uint32_t v = 0; v < mesh.vertexCount(); ++v)
        best = std::min(best, G::length(G::minus(MeshQueries::vertex(mesh, v), p)));
    return best;
}

class ShipTest : public ::testing::TestWithParam<RaceFacts::Ship> {
protected:
    const OctreeBlock& hull() const { return WorldFiles::mesh(GetParam().name); }
    const OctreeBlock& proxy() const { return WorldFiles::mesh(std::string(GetParam().name) + "_collision"); }
};

TEST_P(ShipTest, IsSizedLikeAHoverShipWithItsNoseTowardsMinusZ)
{
    const Bounds b = MeshQueries::bounds(hull());
    EXPECT_GT(extent(b, 2), kMinShipLength);
    EXPECT_LT(extent(b, 2), kMaxShipLength);
    EXPECT_LT(extent(b, 0), kMaxShipWidth);
    EXPECT_LT(extent(b, 1), kMaxShipHeight);
    // Both sides are distances from the mesh's own origin: a hull from z = -2.0 to 1.8 passes, and
    // the same hull turned round fails.
    EXPECT_GT(-b.low.z, b.high.z) << "the nose reaches further forward than the tail back";
    EXPECT_NEAR(0.5f * (b.low.x + b.high.x), 0.0f, 0.1f) << "symmetric about its centreline";
}

TEST_P(ShipTest, HasItsEnginesWhereTheExhaustFiresBurn)
{
    const Bounds b = MeshQueries::bounds(hull());
    std::vector<Vector3D> fires = {GetParam().fire};
    // A single-engine ship leaves fire2 at zero, which is no fire position; checking it would
    // demand a tail near z = 0.
    if (GetParam().twin)
        fires.push_back(GetParam().fire2);
    for (const Vector3D& fire : fires) {
        EXPECT_LT(nearestVertex(hull(), fire), kEngineReach) << fire.x << " " << fire.y << " " << fire.z;
        // The f2's fires sit at z = 0.9, so its hull must end between 0.7 and 1.1.
        EXPECT_NEAR(b.high.z, fire.z, kTailTolerance) << "the jet starts at the tail";
    }
}

TEST_P(ShipTest, ItsCollisionProxyIsASmallClosedMeshAroundTheHull)
{
    EXPECT_TRUE(MeshQueries::closedAndConsistent(proxy()));
    EXPECT_LE(proxy().faceCount(), 64u) << "small: it is tested against the walls every tick";
    const Bounds h = MeshQueries::bounds(hull()), p = MeshQueries::bounds(proxy());
    // The proxy stands in for the hull in wall tests, so no part of the hull's box may stick out
    // of the proxy's; equal sides are allowed.
    EXPECT_LE(p.low.x, h.low.x);
    EXPECT_LE(p.low.y, h.low.y);
    EXPECT_LE(p.low.z, h.low.z);
    EXPECT_GE(p.high.x, h.high.x);
    EXPECT_GE(p.high.y, h.high.y);
    EXPECT_GE(p.high.z, h.high.z);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_LT(extent(p, axis), extent(h, axis) + 2.0f * kProxySlack) << "axis " << axis;
    // Every face looks outwards, away from the hull's centre.
    const Vector3D centre = G::scaled(G::plus(h.low, h.high), 0.5f);
    for (uint32_t f = 0; f < proxy().faceCount(); ++f) {
        Vector3D c[3];
        MeshQueries::face(proxy(), f, c);
        // One corner is enough, because every corner of a flat face gives the same product with
        // its normal. The centre must lie strictly behind each face's plane.
        EXPECT_GT(G::dot(MeshQueries::faceNormal(proxy(), f), G::minus(c[0], centre)), 0.0f) << "face " << f;
    }
}

// The ship's name becomes the test's suffix, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Ships, ShipTest, ::testing::ValuesIn(RaceFacts::kShips),
                         [](const ::testing::TestParamInfo<RaceFacts::Ship>& testCase) { return std::string(testCase.param.name); });

TEST(ModelsTest, TheFiveShipsAreDifferent)
{
    std::set<std::vector<int>> shapes;
    for (const auto& ship : RaceFacts::kShips) {
        const Bounds b = MeshQueries::bounds(WorldFiles::mesh(ship.name));
        // Sizes are cut to whole tenths, so a width of 2.37 counts as 23. Ships matching in face
        // count, width and length collapse into one set entry and make the count fall short.
        shapes.insert({int(WorldFiles::mesh(ship.name).faceCount()), int(extent(b, 0) * 10), int(extent(b, 2) * 10)});
    }
    EXPECT_EQ(shapes.size(), RaceFacts::kShips.size());
}

TEST(ModelsTest, TheHelicopterCarriesItsRotorsAtTheRacesHubs)
{
    const OctreeBlock& body = WorldFiles::mesh("heli");
    const Bounds b = MeshQueries::bounds(body);
    EXPECT_GT(extent(b, 2), kMinHeliLength);
    EXPECT_LT(extent(b, 2), kMaxHeliLength);
    EXPECT_GT(-b.low.z, 5.0f) << "the nose points along -z";
    // The rear hub is at z = 13.16, so the tail must pass 12.16.
    EXPECT_GT(b.high.z, RaceFacts::kRearRotorOffset.z - 1.0f) << "the tail reaches the rear rotor";
    EXPECT_LT(nearestVertex(body, RaceFacts::kRearRotorOffset), kHubReach);
    EXPECT_LT(nearestVertex(body, RaceFacts::kMainRotorOffset), kHubReach);

    const Bounds main = MeshQueries::bounds(WorldFiles::mesh("heli_mainrotor"));
    EXPECT_LT(extent(main, 1), kRotorFlatness) << "the main rotor turns about y";
    // This is the sum of both ends, so the rotor's middle may lie up to 0.25 off its axis.
    EXPECT_NEAR(main.low.x + main.high.x, 0.0f, 0.5f);
    EXPECT_GT(extent(main, 0), 12.0f);
    const Bounds rear = MeshQueries::bounds(WorldFiles::mesh("heli_rearrotor"));
    EXPECT_LT(extent(rear, 0), kRotorFlatness) << "the rear rotor turns about x";
    EXPECT_GT(extent(rear, 1), 2.0f);
}

TEST(ModelsTest, TheBonusBoxIsAClosedCrateAroundItsOrigin)
{
    const OctreeBlock& box = WorldFiles::mesh("bonusbox");
    const Bounds b = MeshQueries::bounds(box);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GT(extent(b, axis), 1.5f);
        EXPECT_LT(extent(b, axis), 3.5f);
    }
    // Turning the box over swaps and negates low and high y, which changes nothing when they sum
    // to zero.
    EXPECT_NEAR(b.low.y + b.high.y, 0.0f, 0.01f) << "it hangs upside down and must look the same";
    EXPECT_TRUE(MeshQueries::closedAndConsistent(box));
}

TEST(ModelsTest, TheWeaponsAreShipSized)
{
    const Bounds bomb = MeshQueries::bounds(WorldFiles::mesh("bomb"));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GT(extent(bomb, axis), 0.6f);
        EXPECT_LT(extent(bomb, axis), 3.0f);
    }
    const Bounds missile = MeshQueries::bounds(WorldFiles::mesh("missile"));
    EXPECT_GT(extent(missile, 2), 1.5f);
    EXPECT_LT(extent(missile, 2), 4.0f);
    // The width limit lies below the least length of 1.5, so a missile modelled along x cannot
    // pass.
    EXPECT_LT(extent(missile, 0), 1.2f);
    EXPECT_GT(-missile.low.z, missile.high.z) << "the nose points along -z like the ship that fires it";
}

}  // namespace
