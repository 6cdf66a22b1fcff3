// The driving assists on a small race made in code: the brake slows the ship
// to a stop and never drives it backwards, and does nothing in a race without
// an assist; the steering assist takes a ship that only holds the throttle
// round a bend whose outer wall it hits without it.
#include "game/ShipBrake.h"
#include "game/SteeringAssist.h"
#include "platform/SoundPlayer.h"
#include "support/RaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kFullTurn = 6.283185307179586;
// The first tick in which the ship drives.
constexpr int32_t kFirstRacingFrame = 181;
// Yaw in degrees of a node facing +x, and of one facing −z.
constexpr float kFacingPlusX = -90.0f;
constexpr float kFacingMinusZ = 0.0f;
// The bend: a racing line round a circle, its outer wall a little further out.
constexpr int kBendPoints = 360;
constexpr double kBendRadius = 150.0;
constexpr float kOuterWallRadius = 160.0f;
constexpr int kWallSegments = 180;
// Full throttle's settled speed, units per tick.
constexpr float kTopSpeed = 2.04f;
// A quarter of the bend at top speed, and a little more.
constexpr int kQuarterBendTicks = 130;

float horizontalSpeed(Vector3D v)
{
    return std::hypot(v.x, v.z);
}

// The outer wall of the bend: upright quads round the origin, facing in.
TriangleMesh outerWall()
{
    TriangleMesh wall;
    for (int k = 0; k < kWallSegments; ++k) {
        const double a = kFullTurn * k / kWallSegments;
        const double b = kFullTurn * (k + 1) / kWallSegments;
        const MeshShapes::Point from = {float(kOuterWallRadius * std::cos(a)), -10.0f,
                                        float(-kOuterWallRadius * std::sin(a))};
        const MeshShapes::Point along = {float(kOuterWallRadius * (std::cos(b) - std::cos(a))), 0.0f,
                                         float(-kOuterWallRadius * (std::sin(b) - std::sin(a)))};
        wall = MeshShapes::merged(std::move(wall), MeshShapes::quad(from, {0, 30, 0}, along));
    }
    return wall;
}

class DrivingAssistGLTest : public RaceFixture {
protected:
    void TearDown() override
    {
        if (player)
            player->setSteeringAssist(nullptr);
        assist.reset();
        raceSetup = RaceSetup{};
        RaceFixture::TearDown();
    }

    // A ship on a straight racing line at x = 10, moving along +x at `speed`, ready to race.
    Playership& shipOnAStraight(float speed)
    {
        buildTrack(straightPath(2000));
        Playership& ship = buildShip({10, 3, 0});
        ship.setRotation({0, kFacingPlusX, 0});
        ship.setVelocity({speed, 0, 0});
        ship.setRound(1);
        ship.setCurrpoint(11);
        frame = kFirstRacingFrame;
        return ship;
    }

    // A ship on the bend's racing line at top speed along it, the assist
    // steering it when `assisted`.
    Playership& shipInTheBend(bool assisted)
    {
        const std::vector<Vector3D> records = ring(kBendPoints, kBendRadius);
        buildTrack(records);
        buildBorder(outerWall());
        Playership& ship = buildShip({float(kBendRadius), 3, 0});
        ship.setRotation({0, kFacingMinusZ, 0});
        ship.setVelocity({0, 0, -kTopSpeed});
        ship.setRound(1);
        ship.setCurrpoint(1);
        frame = kFirstRacingFrame;
        if (assisted) {
            const std::vector<Vector3D> path(records.begin(), records.end() - 1);
            assist = std::make_unique<SteeringAssist>(ship, path, enemies);
            ship.setSteeringAssist(assist.get());
        }
        return ship;
    }

    // Border contacts (the wall's sound) over `ticks` ticks of throttle alone.
    int wallContactsOnThrottle(Playership& ship, int ticks)
    {
        const int before = SoundPlayer::timesPlayed("wall");
        for (int t = 0; t < ticks; ++t) {
            pressedKeys = {kKeyTextUp};
            tick(ship);
        }
        return SoundPlayer::timesPlayed("wall") - before;
    }

    std::unique_ptr<SteeringAssist> assist;
};

TEST_F(DrivingAssistGLTest, HeldTheBrakeSlowsTheShipToAStopAndItStaysPut)
{
    struct Case {
        const char* name;
        DrivingAssist assist;
        std::vector<std::string> keys;  // held every tick
    };
    const Case cases[] = {
        {"the brake alone", DrivingAssist::kBrake, {kKeyTextDown}},
        {"brake and steering, the brake alone", DrivingAssist::kBrakeAndSteering, {kKeyTextDown}},
        {"the brake with the throttle and a turn", DrivingAssist::kBrake, {kKeyTextUp, kKeyTextDown, kKeyTextLeft}},
    };
    for (const Case& c : cases) {
        raceSetup.assist = c.assist;
        Playership& ship = shipOnAStraight(kTopSpeed);
        float previous = horizontalSpeed(ship.velocity());
        for (int t = 0; t < 200; ++t) {
            const Vector3D heading = ship.getLookAt();
            pressedKeys = c.keys;
            tick(ship);
            const Vector3D v = ship.velocity();
            ASSERT_GE(v.x * heading.x + v.z * heading.z, 0.0f) << c.name << ", tick " << t << ": against the heading";
            ASSERT_LE(horizontalSpeed(v), previous + 1e-6f) << c.name << ", tick " << t;
            previous = horizontalSpeed(v);
        }
        if (c.keys.size() == 1) {
            EXPECT_EQ(horizontalSpeed(ship.velocity()), 0.0f) << c.name << ": at rest";
            const Vector3D rested = ship.position();
            for (int t = 0; t < 60; ++t) {
                pressedKeys = c.keys;
                tick(ship);
            }
            EXPECT_EQ(ship.position().x, rested.x) << c.name << ": stays put";
            EXPECT_EQ(ship.position().z, rested.z) << c.name << ": stays put";
        } else {
            // Against the full throttle the brake wins down to a crawl.
            EXPECT_LT(horizontalSpeed(ship.velocity()), 0.5f) << c.name;
        }
    }
}

TEST_F(DrivingAssistGLTest, TheBrakeTakesItsDecelerationAfterTheTicksForces)
{
    const float speed = 1.0f;
    const float afterForces = speed + 0.001f - speed / 40.0f;  // idle thrust less the drag
    struct Case {
        DrivingAssist assist;
        float expected;
    };
    const Case cases[] = {
        {DrivingAssist::kOff, afterForces},  // the down arrow does nothing, as it always did
        {DrivingAssist::kBrake, afterForces - ShipBrake::kDeceleration},
        {DrivingAssist::kBrakeAndSteering, afterForces - ShipBrake::kDeceleration},
    };
    for (const Case& c : cases) {
        raceSetup.assist = c.assist;
        Playership& ship = shipOnAStraight(speed);
        pressedKeys = {kKeyTextDown};
        tick(ship);
        EXPECT_NEAR(ship.velocity().x, c.expected, 1e-6f) << RaceSetup::assistWord(c.assist);
    }
}

TEST_F(DrivingAssistGLTest, TheSteeringAssistTakesAThrottleOnlyShipRoundTheBendOffTheWall)
{
    Playership& unassisted = shipInTheBend(false);
    EXPECT_GT(wallContactsOnThrottle(unassisted, kQuarterBendTicks), 0) << "straight on into the outer wall";

    Playership& assisted = shipInTheBend(true);
    EXPECT_EQ(wallContactsOnThrottle(assisted, kQuarterBendTicks), 0);
    const Vector3D at = assisted.position();
    EXPECT_LT(std::hypot(at.x, at.z), kOuterWallRadius) << "inside the bend";
    EXPECT_GT(assisted.currpoint(), kBendPoints / 5) << "a good way round it";
    EXPECT_GT(horizontalSpeed(assisted.velocity()), 1.5f) << "at speed, not stopped against the wall";
}

TEST_F(DrivingAssistGLTest, TheSteeringAssistSeesAWallOnlyAheadAndWithinItsDistance)
{
    struct Case {
        const char* name;
        Vector3D position;
        Vector3D velocity;
        bool heading;
    };
    const float radius = kOuterWallRadius;
    const Case cases[] = {
        {"straight at the wall, close", {radius - 10, 3, 0}, {2, 0, 0}, true},
        {"straight at the wall, far", {radius - SteeringAssist::kWarningDistance - 5, 3, 0}, {2, 0, 0}, false},
        {"away from the wall", {radius - 10, 3, 0}, {-2, 0, 0}, false},
        {"along a line well inside the wall", {100, 3, 0}, {0, 0, -2}, false},
        {"standing by the wall", {radius - 1, 3, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Playership& ship = shipInTheBend(true);
        ship.setPosition(c.position);
        ship.setVelocity(c.velocity);
        EXPECT_EQ(assist->headingIntoWall(), c.heading) << c.name;
    }
}

}  // namespace
