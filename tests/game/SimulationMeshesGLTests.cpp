// The meshes of a race built over the generated world that its rules only
// collide with (the raced track's border, the player's collision proxy): no
// GL buffer holds them, and a later race shares them, and the drawn meshes
// it collides with, with the earlier ones instead of reading them again.
#include "engine/CollisionMesh.h"
#include "engine/EngineGlobals.h"
#include "engine/OctreeBlock.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "game/Enemyship.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/RaceNames.h"
#include "game/RaceWorld.h"
#include "game/Simulation.h"
#include "input/Keyboard.h"
#include "platform/GLEntryPoints.h"
#include "platform/ResourceDirectory.h"
#include "support/GLQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// GL hands out object names from 1 upwards; no test process comes near this many.
constexpr GLuint kNameScanLimit = 1u << 16;

// The GL buffers that exist now, by name.
std::set<GLuint> liveBuffers()
{
    static const auto isBuffer = GLQueries::entryPoint<PFNGLISBUFFERPROC>("glIsBuffer");
    std::set<GLuint> names;
    for (GLuint name = 1; name < kNameScanLimit; ++name)
        if (isBuffer(name))
            names.insert(name);
    return names;
}

// The buffers in `after` that were not in `before`.
std::vector<GLuint> added(const std::set<GLuint>& before, const std::set<GLuint>& after)
{
    std::vector<GLuint> names;
    for (GLuint name : after)
        if (!before.count(name))
            names.push_back(name);
    return names;
}

// What GL holds in buffer `name`.
std::vector<uint8_t> bufferBytes(GLuint name)
{
    static const auto parameter = GLQueries::entryPoint<PFNGLGETBUFFERPARAMETERIVPROC>("glGetBufferParameteriv");
    static const auto subData = GLQueries::entryPoint<PFNGLGETBUFFERSUBDATAPROC>("glGetBufferSubData");
    glBindBuffer(GL_ARRAY_BUFFER, name);
    GLint size = 0;
    parameter(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0)
        subData(GL_ARRAY_BUFFER, 0, size, bytes.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return bytes;
}

// The vertex array of the mesh resource `name`, as a drawn mesh uploads it:
// positions, normals and texture coordinates, which no other mesh shares.
// (Index arrays say too little: two meshes of as many faces in file order
// have the same ones.)
std::vector<uint8_t> verticesOf(const std::string& name)
{
    const CollisionMesh mesh = CollisionMesh::load(name);
    const auto* vertices = reinterpret_cast<const uint8_t*>(mesh.octree().vertices());
    return {vertices, vertices + mesh.octree().vertexArrayBytes()};
}

// The buffer among `buffers` that holds the vertices of the mesh `name`, or 0.
GLuint bufferHolding(const std::string& name, const std::vector<GLuint>& buffers)
{
    const std::vector<uint8_t> vertices = verticesOf(name);
    for (GLuint buffer : buffers)
        if (bufferBytes(buffer) == vertices)
            return buffer;
    return 0;
}

// The index of ship model `name` in the world's ship list.
std::size_t modelIndex(const std::string& name)
{
    return std::size_t(std::find(kShipModels.begin(), kShipModels.end(), name) - kShipModels.begin());
}

struct RaceCase {
    int track;
    int ship;
    const char* border;  // the raced track's border collision mesh
    const char* proxy;   // the player ship's collision proxy
};

const RaceCase kRaces[] = {
    {0, 0, "track1border_collision", "ekiben_collision"},
    {1, 2, "track2border_collision", "f14_collision"},
    {2, 4, "track3border_collision", "speeder_collision"},
};

// Builds races over the generated world and takes them down again, as the
// other race tests do, so that they also pass one after another in one process.
class SimulationMeshesGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
    }

    void TearDown() override
    {
        simulation_.reset();
        scene->setSimulator(nullptr);
        pressedKeys.clear();
        frame = 0;
        trackNum = 0;
        shipNum = 0;
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    void build(int track, int model)
    {
        trackNum = track;
        shipNum = model;
        simulation_ = std::make_unique<Simulation>();
    }

    std::unique_ptr<Simulation> simulation_;

private:
    std::string previousDirectory_;
};

TEST_F(SimulationMeshesGLTest, NoBufferTheRaceCreatesHoldsAMeshItOnlyCollidesWith)
{
    for (const RaceCase& race : kRaces) {
        SCOPED_TRACE("track " + std::to_string(race.track) + ", ship " + std::to_string(race.ship));
        const std::set<GLuint> before = liveBuffers();
        build(race.track, race.ship);
        const std::vector<GLuint> buffers = added(before, liveBuffers());

        // The scan does find what the race draws: the bonus box, and the player's own hull.
        EXPECT_NE(bufferHolding("bonusbox", buffers), 0u) << "a drawn mesh is uploaded";
        EXPECT_NE(bufferHolding(ship->name(), buffers), 0u) << "a drawn mesh is uploaded";
        for (const char* collisionOnly : {race.border, race.proxy})
            EXPECT_EQ(bufferHolding(collisionOnly, buffers), 0u) << collisionOnly << " is in GL";
        simulation_.reset();
    }
}

TEST_F(SimulationMeshesGLTest, LaterRacesShareTheMeshesOfTheFirstOne)
{
    build(0, 1);
    const std::shared_ptr<const OctreeBlock> border = currentTrackBorder->block;
    const std::shared_ptr<const OctreeBlock> proxy = ship->proxy().block;
    simulation_.reset();

    build(0, 1);
    EXPECT_EQ(currentTrackBorder->block, border) << "the border is not read again";
    EXPECT_EQ(ship->proxy().block, proxy) << "the proxy is not read again";
    simulation_.reset();

    // Another track and ship come from the same loaded world.
    build(2, 3);
    const std::shared_ptr<const RaceWorld> world = RaceWorld::shared();
    EXPECT_EQ(currentTrackBorder->block, world->borderCollision(2).block);
    EXPECT_EQ(ship->proxy().block, world->shipProxy(3).block);
    EXPECT_EQ(ship->collisionMesh().block, world->shipHull(3).block) << "the drawn hull shares the world's mesh";
    // What is both drawn and collided with shares the world's meshes too.
    ASSERT_FALSE(bonusboxen.empty());
    for (const Octree* box : bonusboxen)
        EXPECT_EQ(box->collisionMesh().block, world->bonusBox().block) << "bonus box";
    ASSERT_FALSE(enemies.empty());
    for (const Enemyship* enemy : enemies)
        EXPECT_EQ(enemy->collisionMesh().block, world->shipHull(modelIndex(enemy->name())).block) << enemy->name();
    EXPECT_EQ(world->borderCollision(0).block, border) << "the first race's world is still the one in use";
}

}  // namespace
