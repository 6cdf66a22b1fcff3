// The start-line manoeuvre driven by hand on the world the build generates:
// from the grid the player turns round, drives back over the start line,
// turns again and crosses it forward. Keys go through the keyboard's own
// handling, as the event pump delivers them, and every tick runs the whole
// race. Nothing may be counted for it, and behind the line the player is
// placed by the laps driven.
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/HUD.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "game/Track.h"
#include "input/Keyboard.h"
#include "math/glm.h"
#include "platform/JsonObject.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr double kTicksPerSecond = 60.0;
// Longest any phase of the manoeuvre may take before the driving counts as lost, ticks.
constexpr int32_t kPhaseLimit = 3000;
// Facing this close to a direction (cosine of the angle between them) counts as facing it.
constexpr float kFacing = 0.9f;
// Ticks driven on after each crossing, well clear of the line.
constexpr int32_t kClearOfTheLine = 90;
// Path points ahead of the ship that it steers for.
constexpr int kLookAhead = 8;
// A target this far (world units) to the side of the heading needs no steering.
constexpr float kStraightEnough = 1.0f;

float dot(Vector3D a, Vector3D b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

class StartLineManoeuvreGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        frame = 0;
        pressedKeys.clear();
        keysReadByTick();
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
        trackNum = 0;
        shipNum = 0;
        std::srand(7u);
        simulation_ = std::make_unique<Simulation>();
    }

    void TearDown() override
    {
        letGo();
        keysReadByTick();
        simulation_.reset();
        WallClock::useSimulatedTime({});
        frame = 0;
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    // Holds `key` down or lets it go, as a hand on the keyboard would: one
    // press and one release event, through the keyboard's own handling.
    void hold(int32_t key, bool down)
    {
        bool& held = key == SDLK_UP ? upHeld_ : key == SDLK_LEFT ? leftHeld_ : rightHeld_;
        if (held != down)
            handleKey(key, down);
        held = down;
    }

    // Steers for the path point `pointsAhead` along the path from the ship's
    // (negative: behind it): the key on the point's side is held, the other let go.
    void steerAlongThePath(int pointsAhead)
    {
        const int32_t n = currentTrack->trackPoints();
        const int32_t index = ((ship->currpoint() - 1 + pointsAhead) % n + n) % n;
        const Vector3D target = currentTrack->positionAtIndex(uint16_t(index));
        const Vector3D at = ship->position();
        const Vector3D f = ship->getLookAt();
        const Vector3D toTarget = {target.x - at.x, 0.0f, target.z - at.z};
        const Vector3D left = {f.z, 0.0f, -f.x};
        const float side = dot(toTarget, left);
        const bool ahead = dot(toTarget, f) > 0.0f;
        const bool straight = ahead && std::fabs(side) < kStraightEnough;
        hold(SDLK_LEFT, !straight && side > 0.0f);
        hold(SDLK_RIGHT, !straight && side <= 0.0f);
    }

    // One tick of the whole race, as the main loop runs it.
    void tick()
    {
        simulation_->update();
        scene->update();
        keysReadByTick();
    }

    // Ticks, steering along the path, until `done` holds; false when the
    // phase takes too long.
    bool driveUntil(int pointsAhead, const std::function<bool()>& done)
    {
        for (int32_t t = 0; t < kPhaseLimit; ++t) {
            if (done())
                return true;
            steerAlongThePath(pointsAhead);
            tick();
        }
        return done();
    }

    void driveFor(int pointsAhead, int32_t ticks)
    {
        for (int32_t t = 0; t < ticks; ++t) {
            steerAlongThePath(pointsAhead);
            tick();
        }
    }

    void letGo()
    {
        hold(SDLK_UP, false);
        hold(SDLK_LEFT, false);
        hold(SDLK_RIGHT, false);
    }

    std::unique_ptr<Simulation> simulation_;
    std::string previousDirectory_;
    bool upHeld_ = false;
    bool leftHeld_ = false;
    bool rightHeld_ = false;
};

TEST_F(StartLineManoeuvreGLTest, BackOverTheLineAndForwardAgainCountsNothing)
{
    while (frame <= Playership::kCountdownTicks)
        tick();
    ASSERT_EQ(ship->round(), 1);
    const int32_t n = currentTrack->trackPoints();

    // Turn round on the grid and drive back over the start line.
    hold(SDLK_UP, true);
    ASSERT_TRUE(driveUntil(-kLookAhead, [] { return ship->lapsOwed() == 1; })) << "never crossed the line backwards";
    driveFor(-kLookAhead, kClearOfTheLine);
    EXPECT_EQ(ship->round(), 1);
    EXPECT_EQ(ship->lapsOwed(), 1);
    EXPECT_GT(ship->currpoint(), n / 2) << "behind the line, at the end of the path";
    EXPECT_EQ(ship->placing(), 9) << "behind the line, every computer ship has driven more";
    const int32_t behindAt = ship->currpoint();

    // Turn again and cross the line forward.
    ASSERT_TRUE(driveUntil(kLookAhead, [] { return ship->lapsOwed() == 0; })) << "never crossed the line forward";
    driveFor(kLookAhead, kClearOfTheLine);
    letGo();

    EXPECT_EQ(ship->round(), 1) << "no lap for crossing the line twice";
    EXPECT_EQ(ship->lapsOwed(), 0);
    EXPECT_LT(ship->currpoint(), n / 2) << "in front of the line again";
    EXPECT_EQ(hud->dateArray().size(), 1u) << "the lap table saw only the start";
    JsonObject results;
    simulation_->reportResults(results);
    for (const char* member : {"\"laps_completed\": 0", "\"laps_owed\": 0", "\"lap_times\": []"})
        EXPECT_NE(results.text().find(member), std::string::npos) << member << " in " << results.text();
    std::printf("manoeuvre: back to path point %d of %d (placing 9 there), then forward to point %d by tick %d: "
                "round %d, placing %d\n",
                behindAt, n, ship->currpoint(), frame, ship->round(), ship->placing());
}

}  // namespace
