// A race over the generated world run twice from the same seed: the rules'
// draws do not depend on how often the effects draw from rand() (each
// rendered frame does), and a ghost driving the player's own line changes
// nothing in the race but is drawn, translucent, where it drives, and
// hidden where the world would hide a ship.
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/HUD.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "input/Keyboard.h"
#include "platform/ResourceDirectory.h"
#include "platform/Screenshot.h"
#include "platform/WallClock.h"
#include "replay/GhostShip.h"
#include "replay/Replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr double kTicksPerSecond = 60.0;
constexpr uint32_t kSeed = 3;
// Long enough on the first track with this seed for the autopilot to take
// a bonus box and fire what it gave.
constexpr int kRaceTicks = 1500;

// What a race left behind, tick by tick.
struct RaceTrace {
    std::vector<uint64_t> hashes;   // after every tick
    std::vector<ShipPose> poses;    // every Replay::kPoseEveryTicks ticks from tick 0
    std::vector<int32_t> placings;  // after every tick
    RaceTally tally;
};

// Where a ghost stands from the player's ship: along its heading and up, world units.
struct ShipOffset {
    float ahead;
    float up;
};

constexpr float kGhostAhead = 12.0f;
// Deep enough below the grid for the whole ship to be under the ground.
constexpr float kGhostBuried = 8.0f;

// How one picture differs from another, counted in pixels.
struct PictureChange {
    int differing = 0;
    int central = 0;          // differing in the middle half of the picture
    int unchangedInside = 0;  // the same in the middle half
};

PictureChange compare(const Screenshot& with, const Screenshot& without)
{
    PictureChange change;
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x) {
            const std::size_t i = 4 * (std::size_t(y) * kWindowWidth + std::size_t(x));
            const bool differs = with.pixels[i] != without.pixels[i] || with.pixels[i + 1] != without.pixels[i + 1] ||
                                 with.pixels[i + 2] != without.pixels[i + 2];
            const bool middle = x > kWindowWidth / 4 && x < 3 * kWindowWidth / 4 && y > kWindowHeight / 4 &&
                                y < 3 * kWindowHeight / 4;
            change.differing += differs;
            change.central += differs && middle;
            change.unchangedInside += !differs && middle;
        }
    return change;
}

ShipPose poseOf(const Playership& playerShip)
{
    const Vector3D p = playerShip.position(), r = playerShip.rotation();
    return ShipPose{p.x, p.y, p.z, r.x, r.y, r.z};
}

class RaceReplayGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
        scene->reshape({kWindowWidth, kWindowHeight});
        trackNum = 0;
        shipNum = 0;
        raceSeed = kSeed;
    }
    void TearDown() override
    {
        scene->setSimulator(nullptr);
        ghost_.reset();
        raceSeed.reset();
        ::autopilot = false;
        pressedKeys.clear();
        keysReadByTick();
        frame = 0;
        WallClock::useSimulatedTime({});
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    // A fresh race in the scene, the autopilot driving; rand() seeded with `randSeed`.
    Simulation& startRace(unsigned randSeed)
    {
        scene->setSimulator(nullptr);
        ghost_.reset();
        frame = 0;
        pressedKeys.clear();
        keysReadByTick();
        ::autopilot = true;
        std::srand(randSeed);
        scene->setSimulator(std::make_unique<Simulation>());
        return static_cast<Simulation&>(*scene->simulator());
    }

    // Runs `ticks` ticks, drawing `randCallsPerTick` times from rand() after
    // each as the effects of a rendered frame would.
    static RaceTrace run(const Simulation& race, int ticks, int randCallsPerTick)
    {
        RaceTrace trace;
        trace.poses.push_back(poseOf(*ship));
        for (int tick = 1; tick <= ticks; ++tick) {
            scene->update();
            keysReadByTick();
            for (int call = 0; call < randCallsPerTick; ++call)
                (void)std::rand();
            trace.hashes.push_back(race.stateHash());
            trace.placings.push_back(race.placing());
            if (tick % Replay::kPoseEveryTicks == 0)
                trace.poses.push_back(poseOf(*ship));
        }
        trace.tally = raceTally;
        return trace;
    }

    // Shows a ghost driving `poses` in `race`, kept until the race is gone.
    void showGhost(Simulation& race, std::vector<ShipPose> poses)
    {
        ghost_ = std::make_unique<GhostShip>(Simulation::shipModel(shipNum), std::move(poses), Replay::kPoseEveryTicks);
        race.showGhost(*ghost_);
    }

    // A picture of the race on its grid, the display taken away, with a
    // ghost standing still `offset` from the player's ship if there is one.
    Screenshot pictureOnTheGrid(std::optional<ShipOffset> offset)
    {
        Simulation& race = startRace(1);
        std::vector<SceneNode*> objects = scene->objects();
        objects.erase(std::remove(objects.begin(), objects.end(), hud), objects.end());
        scene->setObjects(objects);
        if (offset) {
            const Vector3D ahead = ship->getLookAt();
            ShipPose pose = poseOf(*ship);
            pose.x += offset->ahead * ahead.x;
            pose.z += offset->ahead * ahead.z;
            pose.y += offset->up;
            showGhost(race, {pose, pose});
        }
        scene->update();
        std::srand(5);
        scene->render();
        return Screenshot::readBackBuffer(kWindowWidth, kWindowHeight);
    }

    std::unique_ptr<GhostShip> ghost_;
    std::string previousDirectory_;
};

TEST_F(RaceReplayGLTest, TheRulesDrawTheSameHoweverOftenTheEffectsDrawFromRand)
{
    const RaceTrace calm = run(startRace(1), kRaceTicks, 0);
    const RaceTrace busy = run(startRace(2), kRaceTicks, 13);
    ASSERT_GE(calm.tally.powerupsTaken, 1) << "a power-up must come out for the test to mean anything";
    ASSERT_GE(calm.tally.powerupsFired, 1);
    EXPECT_EQ(calm.hashes, busy.hashes);
    EXPECT_EQ(busy.tally.powerupsTaken, calm.tally.powerupsTaken);
    for (std::size_t type = 0; type < calm.tally.byWeapon.size(); ++type)
        EXPECT_EQ(busy.tally.byWeapon[type].firedTicks, calm.tally.byWeapon[type].firedTicks) << "power-up " << type;
}

TEST_F(RaceReplayGLTest, AGhostOnThePlayersOwnLineChangesNothingInTheRace)
{
    const RaceTrace alone = run(startRace(1), kRaceTicks, 0);
    Simulation& race = startRace(1);
    showGhost(race, alone.poses);
    const RaceTrace withGhost = run(race, kRaceTicks, 0);
    EXPECT_EQ(withGhost.hashes, alone.hashes) << "no box taken, no ship pushed, no draw made by the ghost";
    EXPECT_EQ(withGhost.placings, alone.placings) << "the ghost is not counted in the placing";
    EXPECT_EQ(withGhost.tally.powerupsTaken, alone.tally.powerupsTaken);
}

TEST_F(RaceReplayGLTest, TheGhostIsDrawnTranslucentAheadOfTheShip)
{
    // The ghost stands 12 units ahead of the ship on the grid, in the middle
    // of the chase camera's picture, where the countdown's "3" would hide it.
    const Screenshot without = pictureOnTheGrid(std::nullopt);
    const Screenshot with = pictureOnTheGrid(ShipOffset{kGhostAhead, 0.0f});
    const PictureChange change = compare(with, without);
    EXPECT_GT(change.differing, 300) << "the ghost is drawn";
    EXPECT_GT(change.central, change.differing * 9 / 10) << "where it stands: ahead of the ship, mid-picture";
    EXPECT_GT(change.unchangedInside, 0);
}

TEST_F(RaceReplayGLTest, TheGhostIsHiddenWhereTheWorldWouldHideAShip)
{
    // The same spot ahead of the ship, and then sunk into the ground there:
    // the chase camera looks down on it through the track and the terrain.
    struct Case {
        const char* where;
        ShipOffset offset;
        bool seen;
    };
    const Case cases[] = {
        {"in the open ahead of the ship", {kGhostAhead, 0.0f}, true},
        {"under the ground ahead of the ship", {kGhostAhead, -kGhostBuried}, false},
    };
    // The first race a process draws shades its ships a little unlike every
    // later one: that picture is not the one compared.
    pictureOnTheGrid(std::nullopt);
    const Screenshot without = pictureOnTheGrid(std::nullopt);
    for (const Case& c : cases) {
        const PictureChange change = compare(pictureOnTheGrid(c.offset), without);
        if (c.seen)
            EXPECT_GT(change.differing, 300) << c.where;
        else
            EXPECT_EQ(change.differing, 0) << c.where;
    }
}

TEST_F(RaceReplayGLTest, TheGhostMovesBetweenItsPosesAndIsGoneAfterTheLast)
{
    startRace(1);
    const std::vector<ShipPose> poses = {{0, 0, 0, 0, 170, 0}, {6, 3, -6, 10, -170, 0}, {6, 3, -6, 10, -170, 0}};
    const GhostShip ghost(Simulation::shipModel(0), poses, 6);
    struct Case {
        int32_t tick;
        bool shown;
        float x, yaw;
    };
    const Case cases[] = {
        {-1, false, 0, 0},  {0, true, 0, 170}, {3, true, 3, 180}, {5, true, 5, -173.333f},
        {6, true, 6, -170}, {12, true, 6, -170}, {13, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto pose = ghost.poseAt(c.tick);
        ASSERT_EQ(pose.has_value(), c.shown) << "tick " << c.tick;
        if (!pose)
            continue;
        EXPECT_FLOAT_EQ(pose->x, c.x) << "tick " << c.tick;
        // The short way round through 180°, not back through 0°.
        EXPECT_NEAR(std::remainder(pose->yaw - c.yaw, 360.0f), 0.0f, 1e-3f) << "tick " << c.tick;
    }
}

}  // namespace
