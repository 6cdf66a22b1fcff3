// The player's ship record: its mesh and collision proxy, and the race
// standing it carries before any driving happens.
#include "game/Playership.h"
#include "game/WeaponType.h"
#include "octree/OctreeBuilder.h"
#include "support/TempResourceDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <type_traits>

namespace {

// `faces` separate triangles along x: the face count tells the meshes apart.
TriangleMesh strip(int faces)
{
    TriangleMesh mesh;
    for (int f = 0; f < faces; ++f) {
        // Index of this triangle's first corner. The triangles share no vertices, so strip(3)
        // holds nine and its last face is {6, 8, 7}.
        const auto base = uint32_t(mesh.vertices.size());
        mesh.vertices.push_back({{float(f), 0, 0}, {0, 1, 0}, {0, 0}});
        mesh.vertices.push_back({{f + 0.5f, 0, -1}, {0, 1, 0}, {0, 0}});
        mesh.vertices.push_back({{f + 1.0f, 0, 0}, {0, 1, 0}, {0, 0}});
        // This corner order runs counterclockwise seen from above, which agrees with the +y
        // normals of the vertices.
        mesh.faces.push_back({base, base + 2, base + 1});
    }
    return mesh;
}

class PlayershipGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The constructor finds both meshes by name, so the files must exist before a test body
        // builds a ship. Three faces against one show which file ended up in which mesh.
        resources.write("hoverbug.octree", buildOctree(strip(3)));
        resources.write("hoverbug_collision.octree", buildOctree(strip(1)));
    }

    TempResourceDirectory resources;
};

TEST_F(PlayershipGLTest, LoadsTheModelAndItsCollisionProxy)
{
    const Playership ship("hoverbug");
    EXPECT_EQ(ship.name(), "hoverbug");
    EXPECT_EQ(ship.octree().faceCount(), 3u);
    EXPECT_EQ(ship.proxy().name, "hoverbug_collision");
    EXPECT_EQ(ship.proxy().octree().faceCount(), 1u);
    EXPECT_NE(ship.proxy().block.get(), ship.collisionMesh().block.get()) << "two meshes, loaded apart";
    EXPECT_TRUE(ship.children().empty()) << "the proxy is no child of the ship";
}

TEST_F(PlayershipGLTest, FreshShipHasAnEmptyStanding)
{
    const Playership ship("hoverbug");
    EXPECT_EQ(ship.placing(), 0);
    EXPECT_FALSE(ship.hasPowerup());
    // kRockets is 0, so a fresh ship's type looks like a real one; only hasPowerup() tells that
    // nothing is held.
    EXPECT_EQ(ship.powerupType(), kRockets);
    EXPECT_EQ(ship.weapon(), nullptr);
    EXPECT_EQ(ship.round(), 0);
    EXPECT_EQ(ship.currpoint(), 0);
    const Vector3D origin = ship.position();
    EXPECT_EQ(origin.x, 0.0f);
    EXPECT_EQ(origin.y, 0.0f);
    EXPECT_EQ(origin.z, 0.0f);
}

TEST_F(PlayershipGLTest, AccessorsKeepWhatTheyAreGiven)
{
    Playership ship("hoverbug");
    // The weapon node type comes later; any address stands in for it here.
    int weaponStandIn = 0;
    Weapon* weapon = reinterpret_cast<Weapon*>(&weaponStandIn);

    ship.setPlacing(9);
    ship.setHasPowerup(true);
    ship.setPowerupType(kPlasmaBolt);
    ship.setWeapon(weapon);
    ship.setRound(4);
    // Cut to 16 bits, 70000 would read back as 4464.
    ship.setCurrpoint(70000);  // wider than 16 bits
    EXPECT_EQ(ship.placing(), 9);
    EXPECT_TRUE(ship.hasPowerup());
    EXPECT_EQ(ship.powerupType(), kPlasmaBolt);
    EXPECT_EQ(ship.weapon(), weapon);
    EXPECT_EQ(ship.round(), 4);
    EXPECT_EQ(ship.currpoint(), 70000);

    // Unsigned 16-bit accessors would hand these back as 65535 and 65533.
    ship.setRound(-1);
    ship.setPlacing(-3);
    EXPECT_EQ(ship.round(), -1) << "signed 16-bit";
    EXPECT_EQ(ship.placing(), -3) << "signed 16-bit";
}

TEST_F(PlayershipGLTest, WeaponTypesAreTheSevenNumberedPowerups)
{
    // decltype of a constant keeps its const, which has to go before the comparison with plain
    // int16_t.
    static_assert(std::is_same_v<std::remove_const_t<decltype(kMissile)>, int16_t>, "power-up types are signed 16-bit");
    const WeaponType types[] = {kRockets, kMines, kMissile, kThunderBomb, kQuakeDisruptor, kPlasmaBolt, kSpeedup};
    // The place in the array is the expected number: kRockets 0, kPlasmaBolt 5, kSpeedup 6.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(types[i], i);
}

TEST_F(PlayershipGLTest, MissingModelOrProxyIsFatal)
{
    // The model stays in place, so the error has to name the proxy.
    std::filesystem::remove(resources.path() / "hoverbug_collision.octree");
    // The constructor ends the process, so it runs in a child process, where the exit code and the
    // error text are checked while this test carries on.
    EXPECT_EXIT(Playership("hoverbug"), ::testing::ExitedWithCode(1),
                "^Error: there is no octree named: hoverbug_collision$");
    // With neither, the model itself is reported.
    std::filesystem::remove(resources.path() / "hoverbug.octree");
    // Here f14 has a proxy but no model, so the message must carry the name without the suffix.
    resources.write("f14_collision.octree", buildOctree(strip(1)));
    EXPECT_EXIT(Playership("f14"), ::testing::ExitedWithCode(1), "^Error: there is no octree named: f14$");
}

}  // namespace
