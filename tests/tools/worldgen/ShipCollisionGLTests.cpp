// The ships meet the invisible collision walls the way the race tests them
// (the proxy node against the border node, each at its placement): a ship
// anywhere on its racing line is free, a ship pushed to the edge touches.
#include "PathGeometry.h"
#include "RaceFacts.h"
#include "WorldFiles.h"

#include "engine/Octree.h"
#include "platform/ResourceDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using G = PathGeometry;

constexpr int kSamples = 60;            // points per racing line
constexpr float kWallLateral = 12.0f;   // the walls' inner faces

class ShipCollisionGLTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ResourceDirectory::setDirectory(WorldFiles::directory()); }
};

TEST_P(ShipCollisionGLTest, ShipsOnTheirLinesAreFreeAndShipsAtTheEdgeTouch)
{
    const int track = GetParam();
    const Octree border(WorldFiles::trackName(track) + "border_collision");
    for (const auto& ship : RaceFacts::kShips) {
        SCOPED_TRACE(ship.name);
        Octree proxy(std::string(ship.name) + "_collision");
        for (int slot = -1; slot < RaceFacts::kEnemySlots; ++slot) {
            const auto& line = WorldFiles::racingLine(track, slot);
            int touching = 0, missed = 0;
            for (int s = 0; s < kSamples; ++s) {
                const std::size_t k = std::size_t(s) * line.size() / kSamples;
                const Vector3D at = G::lifted(line[k], RaceFacts::kPlayerHover);
                proxy.setPosition(at);
                proxy.setRotationFromLookAt(G::lifted(line[(k + 1) % line.size()], RaceFacts::kPlayerHover));
                touching += border.intersectWithOctree(proxy).intersects;
                // The same ship right at the edge of the road.
                const Vector3D path = WorldFiles::racingLine(track, -1)[k * WorldFiles::racingLine(track, -1).size() / line.size()];
                const float lateral = G::dot(G::minus(line[k], path), G::right(line, k));
                const float side = lateral >= 0.0f ? 1.0f : -1.0f;
                proxy.setPosition(G::plus(at, G::scaled(G::right(line, k), side * kWallLateral - lateral)));
                missed += !border.intersectWithOctree(proxy).intersects;
            }
            EXPECT_EQ(touching, 0) << "slot " << slot << ": ships on their line touch a wall";
            EXPECT_EQ(missed, 0) << "slot " << slot << ": ships at the wall pass through it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShipCollisionGLTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& testCase) { return "track" + std::to_string(testCase.param + 1); });

}  // namespace
