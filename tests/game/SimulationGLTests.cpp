// The race world assembled from the world the build generates: the scene's
// objects and light, the shading tree, where the ships, the gate, the
// windmills and the bonus boxes stand, the helicopter's first tick, the
// race's events played and shown while it lives, its lap clock against the
// display's lap times over a whole race, and a scene handed back intact when
// the race is destroyed.
#include "game/Simulation.h"

#include "effects/FireParticlesystem.h"
#include "effects/GoochShader.h"
#include "effects/PostprocessingShader.h"
#include "effects/Skybox.h"
#include "engine/EngineGlobals.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "game/Enemyship.h"
#include "game/HUD.h"
#include "game/LapClock.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceEvent.h"
#include "game/RaceEventSink.h"
#include "game/RaceGlobals.h"
#include "game/RacePresentation.h"
#include "game/Track.h"
#include "game/Weapon.h"
#include "input/Keyboard.h"
#include "platform/GLEntryPoints.h"
#include "platform/EngineHum.h"
#include "platform/MessageSlot.h"
#include "platform/MusicPlayer.h"
#include "platform/ResourceDirectory.h"
#include "platform/SoundPlayer.h"
#include "platform/WallClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kTolerance = 1e-4f;

// The race's numbers, written down apart from the assembly's own tables.
constexpr Vector3D kSunPosition = {0.0f, 7000.0f, 0.0f};
constexpr float kGateYaw[3] = {164.0546f, -173.86096f, 105.0f};
constexpr int kBonusMargin = 60;
constexpr float kBonusHover = 3.0f;
// The tick-counting clock of the fixed-step, menu, recorded and replayed races.
constexpr double kTicksPerSecond = 60.0;
// Three laps take 6000 to 8000 ticks; twice the slowest is plenty.
constexpr int32_t kWholeRaceTickLimit = 16000;

void expectNear(Vector3D actual, Vector3D expected, const std::string& what, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

Vector3D normalized(Vector3D v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

float dot(Vector3D a, Vector3D b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

std::vector<std::string> meshNames(const std::vector<SceneNode*>& nodes)
{
    std::vector<std::string> names;
    for (SceneNode* node : nodes) {
        const auto* mesh = dynamic_cast<const Octree*>(node);
        names.push_back(mesh ? mesh->name() : "(not a mesh)");
    }
    return names;
}

template <typename Node>
std::vector<SceneNode*> asNodes(const std::vector<Node*>& nodes)
{
    return std::vector<SceneNode*>(nodes.begin(), nodes.end());
}

// Builds the race over the generated world and takes it down again at the
// end of the test, so that the tests also pass run one after another in one
// process.
class SimulationGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        objectsBefore_ = scene->objects();
        lightsBefore_ = scene->lights();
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

    // What the race added to the scene's objects.
    std::vector<SceneNode*> addedObjects() const
    {
        const auto& objects = scene->objects();
        return std::vector<SceneNode*>(objects.begin() + std::ptrdiff_t(objectsBefore_.size()), objects.end());
    }

    PostprocessingShader& pp() const { return dynamic_cast<PostprocessingShader&>(*addedObjects().at(1)); }
    GoochShader& gooch(std::size_t child) const { return dynamic_cast<GoochShader&>(*pp().children().at(child)); }

    std::unique_ptr<Simulation> simulation_;
    std::vector<SceneNode*> objectsBefore_;
    std::vector<Light*> lightsBefore_;

private:
    std::string previousDirectory_;
};

// ------------------------------------------------------------ per ship model

struct ShipCase {
    int shipNum;
    const char* model;
    Vector3D fire;
    std::optional<Vector3D> fire2;
    std::array<const char*, 4> enemyModels;  // slots 0..3, again in slots 4..7
};

const ShipCase kShipCases[] = {
    {0, "ekiben", {0.0f, 0.0f, 1.8f}, std::nullopt, {"f2", "f14", "hoverbug", "speeder"}},
    {1, "f2", {0.37f, 0.0f, 0.9f}, Vector3D{-0.39f, 0.0f, 0.9f}, {"ekiben", "f14", "hoverbug", "speeder"}},
    {2, "f14", {0.28f, -0.15f, 0.9f}, Vector3D{-0.28f, -0.15f, 0.9f}, {"ekiben", "f2", "hoverbug", "speeder"}},
    {3, "hoverbug", {0.28f, 0.1f, 1.4f}, Vector3D{-0.28f, 0.1f, 1.4f}, {"ekiben", "f2", "f14", "speeder"}},
    {4, "speeder", {0.0f, 0.0f, 1.1f}, std::nullopt, {"ekiben", "f2", "f14", "hoverbug"}},
};

void PrintTo(const ShipCase& c, std::ostream* os)
{
    *os << "shipNum " << c.shipNum << " (" << c.model << ")";
}

class SimulationShipGLTest : public SimulationGLTest, public ::testing::WithParamInterface<ShipCase> {};

void expectFire(const FireParticlesystem* flame, Vector3D offset, const std::string& what)
{
    ASSERT_NE(flame, nullptr) << what;
    expectNear(flame->position(), offset, what);
    EXPECT_FLOAT_EQ(flame->size(), 0.1f) << what;
    EXPECT_EQ(flame->particleCount(), 4096) << what;
    EXPECT_EQ(flame->relativeModeTarget(), ship) << what << " follows the ship";
}

TEST_P(SimulationShipGLTest, SceneObjectsFiresAndComputerShipsFollowTheModel)
{
    const ShipCase& c = GetParam();
    build(0, c.shipNum);

    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->name(), c.model);
    Weapon* weapon = ship->weapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_FALSE(weapon->enabled()) << "no power-up is running at the start";

    // The weapon's own node first, then the world in update order; the
    // second fire last, and only for twin-engined models.
    const std::vector<SceneNode*> objects = addedObjects();
    ASSERT_EQ(objects.size(), c.fire2 ? 7u : 6u);
    EXPECT_EQ(objects[0], &weapon->meshShader());
    EXPECT_NE(dynamic_cast<PostprocessingShader*>(objects[1]), nullptr);
    EXPECT_NE(dynamic_cast<Skybox*>(objects[2]), nullptr);
    EXPECT_EQ(objects[3], fire);
    EXPECT_EQ(objects[4], weapon);
    EXPECT_EQ(objects[5], hud);
    EXPECT_NE(hud, nullptr);

    expectFire(fire, c.fire, "fire");
    if (c.fire2) {
        EXPECT_EQ(objects[6], fire2);
        expectFire(fire2, *c.fire2, "fire2");
    } else {
        EXPECT_EQ(fire2, nullptr);
    }

    ASSERT_EQ(enemies.size(), 8u);
    for (std::size_t slot = 0; slot < enemies.size(); ++slot) {
        const Enemyship& enemy = *enemies[slot];
        EXPECT_EQ(enemy.name(), c.enemyModels[slot % 4]) << "slot " << slot;
        EXPECT_EQ(enemy.enemyIndex(), int16_t(slot)) << "slot " << slot;
    }
    for (std::size_t slot = 4; slot < 8; ++slot) {
        EXPECT_NE(enemies[slot], enemies[slot - 4]) << "slot " << slot << " is a ship of its own";
        EXPECT_EQ(enemies[slot]->vertexVBOName(), enemies[slot - 4]->vertexVBOName())
            << "slot " << slot << " shares the mesh of slot " << slot - 4;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, SimulationShipGLTest, ::testing::ValuesIn(kShipCases),
                         [](const auto& testCase) { return std::string(testCase.param.model); });

// ------------------------------------------------------------ per track

class SimulationTrackGLTest : public SimulationGLTest, public ::testing::WithParamInterface<int> {};

TEST_P(SimulationTrackGLTest, RacedTrackIsShadedApartAndEverythingStartsOnIt)
{
    const int track = GetParam();
    build(track, 1);
    const std::string number = std::to_string(track + 1);

    ASSERT_NE(currentTrack, nullptr);
    EXPECT_EQ(currentTrack->name(), "track" + number);
    ASSERT_NE(currentTrackBorder, nullptr);
    EXPECT_EQ(currentTrackBorder->name, "track" + number + "border_collision");

    // Only the raced track takes the quake's deformation; the other two and
    // all visible borders are drawn alike. The collision border is never drawn.
    EXPECT_EQ(gooch(2).children(), std::vector<SceneNode*>{currentTrack});
    std::vector<std::string> others;
    for (const char* name : {"track1", "track2", "track3"})
        if (name != "track" + number)
            others.push_back(name);
    for (const char* name : {"track1border", "track2border", "track3border"})
        others.push_back(name);
    EXPECT_EQ(meshNames(gooch(1).children()), others);

    // The player on the start line, facing along the path.
    const Vector3D start = currentTrack->positionAtIndex(0);
    const Vector3D next = currentTrack->positionAtIndex(1);
    expectNear(ship->position(), start, "ship");
    EXPECT_GT(dot(ship->getLookAt(), normalized({next.x - start.x, next.y - start.y, next.z - start.z})), 0.9999f);

    // The gate spans the road at path point 1.
    const auto& tree = gooch(0).children();
    const auto gate = std::find_if(tree.begin(), tree.end(), [](SceneNode* node) {
        const auto* mesh = dynamic_cast<const Octree*>(node);
        return mesh && mesh->name() == "Stargate";
    });
    ASSERT_NE(gate, tree.end());
    const auto& gateMesh = dynamic_cast<const Octree&>(**gate);
    expectNear(gateMesh.position(), next, "gate");
    expectNear(gateMesh.rotation(), {0.0f, kGateYaw[track], 0.0f}, "gate rotation");
    EXPECT_FLOAT_EQ(gateMesh.color().calibratedRed(), 1.0f);
    EXPECT_FLOAT_EQ(gateMesh.color().calibratedGreen(), 0.2f);
    EXPECT_FLOAT_EQ(gateMesh.color().calibratedBlue(), 0.2f);
    EXPECT_FLOAT_EQ(gateMesh.color().alpha(), 1.0f);

    // The computer ships on their grid along this track's path length.
    const int32_t points = currentTrack->trackPoints();
    for (int slot = 0; slot < 8; ++slot) {
        const EnemyGridSlot grid = Simulation::enemyGridSlot(slot, points);
        EXPECT_EQ(enemies[std::size_t(slot)]->nearestTrackpoint(), float(grid.trackpoint)) << "slot " << slot;
        EXPECT_EQ(enemies[std::size_t(slot)]->round(), grid.round) << "slot " << slot;
    }

    // A frame drawn before the first tick already shows the grid's standing:
    // every computer ship is ahead of the player on the start line.
    EXPECT_EQ(ship->placing(), 9);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->enemyCount(), 9);
}

TEST_P(SimulationTrackGLTest, BonusBoxesHoverOverTheRoadAwayFromTheStart)
{
    build(GetParam(), 0);
    const int32_t points = currentTrack->trackPoints();
    ASSERT_EQ(bonusboxen.size(), 10u);
    for (std::size_t box = 0; box < bonusboxen.size(); ++box) {
        const Octree& mesh = *bonusboxen[box];
        const Vector3D at = mesh.position();
        EXPECT_EQ(mesh.name(), "bonusbox");
        EXPECT_EQ(mesh.vertexVBOName(), bonusboxen[0]->vertexVBOName()) << "box " << box << " shares the mesh";
        expectNear(mesh.rotation(), {180.0f, 0.0f, 0.0f}, "box rotation");
        expectNear(mesh.rotationalSpeed(), {0.0f, 1.0f, 0.0f}, "box spin");

        // Some path point k within the margins lies straight above or below
        // the box, and the road there is 3 units below it.
        bool found = false;
        for (int k = kBonusMargin; k <= points - kBonusMargin && !found; ++k) {
            const Vector3D p = currentTrack->positionAtIndex(uint16_t(k));
            if (p.x != at.x || p.z != at.z)
                continue;
            const Vector3D road = currentTrack->intersectWithLineStart(p, {p.x, -10000.0f, p.z});
            found = !isNoLineHit(road) && std::fabs(at.y - (road.y + kBonusHover)) < kTolerance;
        }
        EXPECT_TRUE(found) << "box " << box << " at (" << at.x << ", " << at.y << ", " << at.z << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, SimulationTrackGLTest, ::testing::Values(0, 1, 2),
                         [](const auto& testCase) { return "track" + std::to_string(testCase.param + 1); });

// ------------------------------------------------------------ the shading tree

TEST_F(SimulationGLTest, ShadingNodesHoldTheWorldInDrawingOrder)
{
    build(1, 2);
    ASSERT_EQ(pp().children().size(), 5u);
    const GoochShader& fixed = gooch(0);
    const GoochShader& others = gooch(1);
    const GoochShader& raced = gooch(2);
    const GoochShader& park = gooch(3);
    const GoochShader& land = gooch(4);

    // Ships, boxes, helicopter and gate: fixed-function light and outlines.
    EXPECT_TRUE(fixed.fixedPipeline());
    std::vector<SceneNode*> expectedFixed = asNodes(bonusboxen);
    expectedFixed.insert(expectedFixed.end(), {heli, ship});
    ASSERT_GE(fixed.children().size(), 13u);
    expectedFixed.push_back(fixed.children()[12]);
    const auto ships = asNodes(enemies);
    expectedFixed.insert(expectedFixed.end(), ships.begin(), ships.end());
    EXPECT_EQ(fixed.children(), expectedFixed);
    EXPECT_EQ(meshNames({fixed.children()[12]}), std::vector<std::string>{"Stargate"});

    // The tracks in near-white tones so that their textures show.
    const float trackWarm[9] = {1.0f, 0.9f, 1.0f, 0.6f, 1.0f, 0.8f, 0.8f, 1.0f, 0.9f};
    const float trackCool[9] = {0.9f, 0.9f, 1.0f, 0.9f, 0.8f, 1.0f, 1.0f, 0.6f, 0.9f};
    const float terrainWarm[9] = {0.2f, 0.6f, 0.7f, 0.0f, 0.7f, 0.6f, 0.6f, 0.4f, 0.9f};
    const float terrainCool[9] = {0.2f, 0.4f, 0.6f, 0.9f, 0.8f, 0.5f, 0.3f, 0.3f, 0.1f};
    for (const GoochShader* node : {&others, &raced, &land}) {
        const bool terrain = node == &land;
        EXPECT_FALSE(node->fixedPipeline());
        for (int i = 0; i < 9; ++i) {
            EXPECT_FLOAT_EQ(node->gooch_warm_colors()[i], terrain ? terrainWarm[i] : trackWarm[i]) << i;
            EXPECT_FLOAT_EQ(node->gooch_cool_colors()[i], terrain ? terrainCool[i] : trackCool[i]) << i;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(node->surfaceColor()[i], 0.0f);
    }
    // The windmill park keeps the default tones (a grey surface).
    EXPECT_FALSE(park.fixedPipeline());
    EXPECT_FLOAT_EQ(park.surfaceColor()[0], 0.75f);

    EXPECT_EQ(meshNames(land.children()), std::vector<std::string>{"terrain"});

    // The park: 25 spinning tops (one broken), then the town and the towers.
    const auto& parkNodes = park.children();
    ASSERT_EQ(parkNodes.size(), 27u);
    EXPECT_EQ(meshNames({parkNodes[25], parkNodes[26]}), (std::vector<std::string>{"buildings", "windmills"}));
    for (int row = 0; row < 25; ++row) {
        const auto& top = dynamic_cast<const Octree&>(*parkNodes[std::size_t(row)]);
        const std::string what = "windmill top " + std::to_string(row);
        EXPECT_EQ(top.name(), "windmilltop") << what;
        EXPECT_EQ(top.vertexVBOName(), dynamic_cast<const Octree&>(*parkNodes[0]).vertexVBOName()) << what;
        expectNear(top.position(), Simulation::windmillPosition(row), what);
        if (row == 4) {
            expectNear(top.rotation(), {0.0f, 0.0f, 100.0f}, what);
            expectNear(top.rotationalSpeed(), {0.0f, 0.0f, 0.0f}, what);
        } else {
            EXPECT_EQ(top.rotation().x, 0.0f) << what;
            EXPECT_EQ(top.rotation().y, 0.0f) << what;
            EXPECT_GE(top.rotation().z, 0.0f) << what;
            EXPECT_LE(top.rotation().z, 360.0f) << what;
            expectNear(top.rotationalSpeed(), {0.0f, 0.0f, 1.0f}, what);
        }
    }

    // The helicopter carries its two rotors.
    ASSERT_EQ(heli->children().size(), 2u);
    const auto& rear = dynamic_cast<const Octree&>(*heli->children()[0]);
    const auto& main = dynamic_cast<const Octree&>(*heli->children()[1]);
    EXPECT_EQ(heli->name(), "heli");
    EXPECT_EQ(rear.name(), "heli_rearrotor");
    expectNear(rear.position(), {0.78f, 8.66f, 13.16f}, "rear rotor");
    expectNear(rear.rotationalSpeed(), {40.0f, 0.0f, 0.0f}, "rear rotor spin");
    EXPECT_EQ(main.name(), "heli_mainrotor");
    expectNear(main.position(), {0.0f, 7.48f, -2.64f}, "main rotor");
    expectNear(main.rotationalSpeed(), {0.0f, 20.0f, 0.0f}, "main rotor spin");

    // The chase camera rides above and behind the ship.
    const Camera& camera = *scene->camera();
    EXPECT_EQ(camera.relativeModeTarget(), ship);
    expectNear(camera.position(), {0.0f, 5.25f, 15.0f}, "camera");
    expectNear(camera.rotation(), {-10.0f, 0.0f, 0.0f}, "camera rotation");
}

TEST_F(SimulationGLTest, SunCastsTheShipTheMovingWorldAndTheStaticWorld)
{
    build(2, 4);
    ASSERT_EQ(scene->lights().size(), lightsBefore_.size() + 1);
    const Light& sun = *scene->lights().back();
    expectNear(sun.position(), kSunPosition, "sun");

    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    const int16_t worldMap = int16_t(std::min<GLint>(2048, maximum));

    ASSERT_EQ(sun.dynamicCasterDicts().size(), 2u);
    ASSERT_EQ(sun.staticCasterDicts().size(), 1u);
    const ShadowCasterRecord& shipMap = sun.dynamicCasterDicts()[0];
    EXPECT_EQ(shipMap.casters, std::vector<Octree*>{ship});
    EXPECT_EQ(shipMap.size, 512);

    const ShadowCasterRecord& moving = sun.dynamicCasterDicts()[1];
    const auto& park = gooch(3).children();
    std::vector<Octree*> expectedMoving;
    for (std::size_t row = 0; row < 25; ++row)
        expectedMoving.push_back(dynamic_cast<Octree*>(park[row]));
    expectedMoving.insert(expectedMoving.end(), bonusboxen.begin(), bonusboxen.end());
    expectedMoving.insert(expectedMoving.end(), enemies.begin(), enemies.end());
    expectedMoving.push_back(heli);
    EXPECT_EQ(moving.casters, expectedMoving);
    EXPECT_EQ(moving.size, worldMap);

    // The static map holds every track, the gate and the towers, but not the
    // terrain or the town.
    const ShadowCasterRecord& still = sun.staticCasterDicts()[0];
    EXPECT_EQ(meshNames(asNodes(still.casters)),
              (std::vector<std::string>{"track1", "track2", "track3", "Stargate", "windmills"}));
    EXPECT_EQ(still.casters[2], currentTrack);
    EXPECT_EQ(still.size, worldMap);
}

// ------------------------------------------------------------ the race update

TEST_F(SimulationGLTest, HelicopterFliesItsCircleNoseFirstAfterOneTick)
{
    build(0, 3);
    // Driven by the scene, as in the game: the race moves before the objects.
    scene->setSimulator(std::move(simulation_));
    const Vector3D rearBefore = heli->children()[0]->rotation();
    const Vector3D mainBefore = heli->children()[1]->rotation();

    scene->update();

    const double f = frame;
    const Vector3D here = {float(500.0 * std::cos(f / 500.0)), -80.0f, float(500.0 * std::sin(f / 500.0))};
    const Vector3D ahead = {float(500.0 * std::cos((f + 1.0) / 500.0)), -80.0f,
                            float(500.0 * std::sin((f + 1.0) / 500.0))};
    expectNear(heli->position(), here, "helicopter", 1e-3f);
    const Vector3D along = normalized({ahead.x - here.x, ahead.y - here.y, ahead.z - here.z});
    EXPECT_GT(dot(heli->getLookAt(), along), 0.9999f);

    // The rotors turn through the ordinary node update.
    expectNear(heli->children()[0]->rotation(), {rearBefore.x + 40.0f, rearBefore.y, rearBefore.z}, "rear rotor");
    expectNear(heli->children()[1]->rotation(), {mainBefore.x, mainBefore.y + 20.0f, mainBefore.z}, "main rotor");
}

// ------------------------------------------------------------ driving

TEST_P(SimulationTrackGLTest, HeldThrottleDrivesTheShipAwayFromTheGridOnTheRoad)
{
    const int track = GetParam();
    build(track, 0);
    frame = 0;
    pressedKeys = {std::to_string(kKeyCodeUp)};
    const Vector3D start = ship->position();
    for (int tick = 0; tick < 180; ++tick)
        scene->update();
    expectNear(ship->position(), start, "held on the grid through the countdown");

    // Four seconds at full throttle, whole ticks of the assembled world.
    for (int tick = 0; tick < 240; ++tick) {
        scene->update();
        ASSERT_TRUE(std::isfinite(ship->position().x) && std::isfinite(ship->position().z)) << "tick " << frame;
    }
    EXPECT_EQ(ship->round(), 1);
    const Vector3D at = ship->position();
    const float travelled = std::hypot(at.x - start.x, at.z - start.z);
    EXPECT_GT(travelled, 200.0f) << "about 2 units per tick once up to speed";
    EXPECT_GT(ship->currpoint(), 20) << "progress along the track path";
    EXPECT_LT(ship->currpoint(), currentTrack->trackPoints() / 2);
    const Vector3D road = currentTrack->intersectWithLineStart(at, MakeVector3D(at.x, -10000.0f, at.z));
    ASSERT_FALSE(isNoLineHit(road)) << "still over the road";
    EXPECT_NEAR(at.y, road.y + 3.0f, 1e-3f) << "hovering";
    EXPECT_NE(tmpMsg->text, "Wrong Way!");
    EXPECT_GE(ship->placing(), 1);
    EXPECT_LE(ship->placing(), 9);
}

// The race on its own is heard as it always was: one beep for "3", "2" and
// "1", its "go", and neither music nor an engine's hum however fast the ship
// goes. The display plays its countdown's sounds with the frames that show
// them: one frame every half second here.
TEST_F(SimulationGLTest, TheRaceOnItsOwnBeepsItsCountdownWithoutMusicOrHum)
{
    const std::array<const char*, 4> beeps = {"three", "two", "one", "go"};
    const std::array<const char*, 4> tones = {"countdown3", "countdown2", "countdown1", "countdowngo"};
    std::map<std::string, int> before;
    for (const auto& names : {beeps, tones})
        for (const char* name : names)
            before[name] = SoundPlayer::timesPlayed(name);
    HUD::restartCountdown();
    build(0, 0);
    frame = 0;
    pressedKeys = {std::to_string(kKeyCodeUp)};
    for (int tick = 0; tick < 420; ++tick) {
        scene->update();
        if (frame % 30 != 0)
            continue;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        hud->render();
    }
    for (const char* name : beeps)
        EXPECT_EQ(SoundPlayer::timesPlayed(name) - before[name], 1) << name;
    for (const char* name : tones)
        EXPECT_EQ(SoundPlayer::timesPlayed(name) - before[name], 0) << name;
    const Vector3D v = ship->velocity();
    EXPECT_GT(std::hypot(v.x, v.y, v.z), 1.0f) << "at speed after four seconds of throttle";
    EXPECT_EQ(MusicPlayer::playing(), "");
    EXPECT_FALSE(EngineHum::running());
}

// ------------------------------------------------------------ events and laps

// What each event changes in the window while the race lives; f2 has two flames.
TEST_F(SimulationGLTest, TheRacePlaysAndShowsItsEventsAsTheyAreRaised)
{
    build(0, 1);
    ASSERT_NE(dynamic_cast<RacePresentation*>(raceEvents), nullptr) << "the race's events go to its presentation";
    ASSERT_NE(fire2, nullptr);
    const int wallsBefore = SoundPlayer::timesPlayed("wall");
    raceEvents->take(RaceEvent::sound("wall"));
    EXPECT_EQ(SoundPlayer::timesPlayed("wall") - wallsBefore, 1);
    raceEvents->take(RaceEvent::message("Wrong Way!"));
    EXPECT_EQ(tmpMsg->text, "Wrong Way!");
    raceEvents->take(RaceEvent::flameSize(1.25f));
    EXPECT_EQ(fire->size(), 1.25f);
    EXPECT_EQ(fire2->size(), 1.25f);
    raceEvents->take(RaceEvent::fieldOfView(60.0f));
    EXPECT_EQ(scene->camera()->fov(), 60.0f);
    raceEvents->take(RaceEvent::fieldOfView(45.0f));
    EXPECT_EQ(scene->camera()->fov(), 45.0f);

    const std::size_t datesBefore = hud->dateArray().size();
    raceEvents->take(RaceEvent::lapStarted(2, 6, false));
    EXPECT_EQ(hud->dateArray().size(), datesBefore + 1);
    EXPECT_EQ(hud->endsieg(), 0);
    const int cheersBefore = SoundPlayer::timesPlayed("crowd");
    raceEvents->take(RaceEvent::lapStarted(raceSetup.finishedRound(), 3, true));
    EXPECT_EQ(hud->dateArray().size(), datesBefore + 2);
    EXPECT_EQ(hud->endsieg(), 3);
    EXPECT_EQ(SoundPlayer::timesPlayed("crowd") - cheersBefore, 1);

    simulation_.reset();
    EXPECT_EQ(dynamic_cast<RacePresentation*>(raceEvents), nullptr) << "no race, no presentation";
    ASSERT_NE(tmpMsg, nullptr);
    tmpMsg->text = "old";
    raceEvents->take(RaceEvent::message("Eliminated Enemy!"));
    EXPECT_EQ(tmpMsg->text, "old") << "a race that is gone shows nothing";
}

// Under the tick-counting clock the display's wall-clock lap times are the
// race's ticks: the lap clock gives the results the very same numbers.
TEST_P(SimulationTrackGLTest, TheLapClockGivesTheDisplaysLapTimesOverAWholeRace)
{
    WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
    ::autopilot = true;
    build(GetParam(), 0);
    frame = 0;
    while (!simulation_->isFinished() && frame < kWholeRaceTickLimit) {
        simulation_->update();
        scene->update();
    }
    ::autopilot = false;
    WallClock::useSimulatedTime({});
    ASSERT_TRUE(simulation_->isFinished()) << "at tick " << frame;

    const std::size_t laps = std::size_t(raceSetup.laps);
    const LapClock& clock = ship->lapClock();
    ASSERT_EQ(clock.startTicks().size(), hud->dateArray().size());
    EXPECT_EQ(clock.startSeconds(), hud->dateArray().front().seconds);
    EXPECT_EQ(clock.lapSeconds(laps), hud->lapTimes(laps)) << "to the bit";
    std::vector<int32_t> displayTicks;
    for (const double lap : hud->lapTimes(laps))
        displayTicks.push_back(int32_t(std::lround(lap * kTicksPerSecond)));
    EXPECT_EQ(simulation_->lapTicks(), displayTicks);
    EXPECT_EQ(clock.finishPlacing(), hud->endsieg());
    EXPECT_EQ(simulation_->placing(), hud->endsieg());
    EXPECT_GE(clock.finishPlacing(), 1);
}

// ------------------------------------------------------------ taking it down

TEST_F(SimulationGLTest, DestroyingTheRaceHandsTheSceneBack)
{
    build(1, 1);
    ASSERT_GT(scene->objects().size(), objectsBefore_.size());
    simulation_.reset();

    EXPECT_EQ(scene->objects(), objectsBefore_) << "the weapon's node and the world's nodes are gone";
    EXPECT_EQ(scene->lights(), lightsBefore_);
    EXPECT_EQ(scene->camera()->relativeModeTarget(), nullptr);
    EXPECT_EQ(ship, nullptr);
    EXPECT_TRUE(enemies.empty());
    EXPECT_EQ(currentTrack, nullptr);
    EXPECT_EQ(currentTrackBorder, nullptr);
    EXPECT_EQ(heli, nullptr);
    EXPECT_TRUE(bonusboxen.empty());
    EXPECT_EQ(hud, nullptr);
    EXPECT_EQ(fire, nullptr);
    EXPECT_EQ(fire2, nullptr);
}

}  // namespace
