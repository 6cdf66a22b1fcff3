// The autopilot on a small race made in code: the keys it holds and hands
// over, the line it drives, where it lifts the throttle and when it fires.
#include "game/Autopilot.h"

#include "game/Weapon.h"
#include "platform/Preferences.h"
#include "support/RaceFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kFirstRacingFrame = 181;
constexpr int kRingPoints = 600;
constexpr double kRingRadius = 150.0;

const std::string kUp = std::to_string(kKeyCodeUp);
const std::string kLeft = std::to_string(kKeyCodeLeft);
const std::string kRight = std::to_string(kKeyCodeRight);
const std::string kSpace = std::to_string(kKeyCodeSpace);

// Where the ring of RaceFixture::ring runs at angle `phi`: the point and the
// direction of travel (towards higher indices).
Vector3D ringPoint(double radius, double phi)
{
    return {float(radius * std::cos(phi)), 3.0f, float(-radius * std::sin(phi))};
}
Vector3D ringTangent(double phi)
{
    return {float(-std::sin(phi)), 0.0f, float(-std::cos(phi))};
}

Vector3D scaled(Vector3D v, float factor)
{
    return {v.x * factor, v.y * factor, v.z * factor};
}

class AutopilotGLTest : public RaceFixture {
protected:
    // A ring road the ship drives round, and the ship standing on it at
    // point 0 moving along it at `speed`.
    Playership& buildRace(int points = kRingPoints, double radius = kRingRadius, float speed = 1.5f)
    {
        buildTrack(ring(points, radius));
        Playership& ship = buildShip(ringPoint(radius, 0));
        ship.setVelocity(scaled(ringTangent(0), speed));
        ship.setCurrpoint(1);
        frame = kFirstRacingFrame - 1;
        return ship;
    }

    std::unique_ptr<Autopilot> makeAutopilot()
    {
        std::vector<Vector3D> path;
        for (uint16_t k = 0; k < currentTrack->trackPoints(); ++k)
            path.push_back(currentTrack->positionAtIndex(k));
        return std::make_unique<Autopilot>(*player, path, enemies);
    }

    // Drives `ticks` whole ticks: the autopilot's keys, then the ship.
    void drive(Autopilot& autopilot, int ticks)
    {
        for (int t = 0; t < ticks; ++t) {
            autopilot.update();
            tick(*player);
        }
    }

    static double distanceFromCentre(Vector3D p) { return std::hypot(p.x, p.z); }
};

TEST_F(AutopilotGLTest, HoldsItsDecisionAsItsOwnKeysReplacingThemEveryTick)
{
    buildRace();
    auto autopilot = makeAutopilot();
    pressedKeys = {"12345"};  // something else's entry stays untouched
    for (int t = 0; t < 3; ++t) {
        autopilot->update();
        const Autopilot::Keys keys = autopilot->decide();
        std::vector<std::string> expected = {"12345"};
        if (keys.up)
            expected.push_back(kUp);
        if (keys.left)
            expected.push_back(kLeft);
        if (keys.right)
            expected.push_back(kRight);
        EXPECT_EQ(pressedKeys, expected) << "tick " << t;
    }
    EXPECT_TRUE(autopilot->decide().up) << "on an open ring at 1.5 units per tick";
    autopilot.reset();
    EXPECT_EQ(pressedKeys, std::vector<std::string>{"12345"}) << "its keys go with it";
}

TEST_F(AutopilotGLTest, ADrivingKeyOnTheKeyboardTakesTheShipOverForGood)
{
    buildRace();
    auto autopilot = makeAutopilot();
    autopilot->update();
    handleKey(SDLK_F3, true);  // a debug key is not driving
    handleKey(SDLK_F3, false);
    autopilot->update();
    EXPECT_TRUE(autopilot->driving());

    handleKey(SDLK_LEFT, true);
    autopilot->update();
    EXPECT_FALSE(autopilot->driving());
    EXPECT_EQ(pressedKeys, std::vector<std::string>{kLeft}) << "only the player's key is left";
    handleKey(SDLK_LEFT, false);
    drive(*autopilot, 5);
    EXPECT_TRUE(pressedKeys.empty()) << "the autopilot stays out";
    globalPrefs.doWireframe = false;
}

TEST_F(AutopilotGLTest, DrivesOntoTheRingAndRoundItFromAnyStart)
{
    struct Start {
        const char* what;
        double offset;  // from the ring, outwards
        float along;    // starting velocity along the ring, units per tick
    };
    for (const Start start : {Start{"on the ring", 0.0, 1.5f}, Start{"8 units outside", 8.0, 1.5f},
                              Start{"8 units inside", -8.0, 1.5f}, Start{"standing", 0.0, 0.0f},
                              Start{"facing backwards", 0.0, -1.5f}}) {
        buildRace();
        player->setPosition(ringPoint(kRingRadius + start.offset, 0));
        player->setVelocity(scaled(ringTangent(0), start.along));
        auto autopilot = makeAutopilot();
        drive(*autopilot, 900);

        const Vector3D at = player->position();
        const double phi = std::atan2(-double(at.z), double(at.x));
        const Vector3D tangent = ringTangent(phi);
        const Vector3D v = player->velocity();
        EXPECT_NEAR(distanceFromCentre(at), kRingRadius, 3.0) << start.what;
        EXPECT_GT(v.x * tangent.x + v.z * tangent.z, 1.8f) << start.what << ": near full speed along the ring";
        EXPECT_GE(player->round() * kRingPoints + player->currpoint(), kRingPoints) << start.what
                                                                                    << ": a lap or more";
        autopilot.reset();
        enemies.clear();
    }
}

TEST_F(AutopilotGLTest, LiftsTheThrottleTooFastForABendOrPointingAway)
{
    // A ring of radius 30 is taken at about 0.93 units per tick.
    struct Case {
        const char* what;
        float speed;      // along the ring
        float turnAway;   // degrees the velocity points away from the ring's direction
        bool up;
    };
    for (const Case c : {Case{"slow in the bend", 0.5f, 0, true}, Case{"too fast for the bend", 2.0f, 0, false},
                         Case{"pointing 90 degrees off", 0.5f, 90, false},
                         Case{"pointing backwards", 0.5f, 180, false}}) {
        buildRace(120, 30.0);
        const double turn = c.turnAway * 3.14159265 / 180;
        const Vector3D t = ringTangent(0);
        player->setVelocity({float(c.speed * (t.x * std::cos(turn) - t.z * std::sin(turn))), 0,
                             float(c.speed * (t.x * std::sin(turn) + t.z * std::cos(turn)))});
        auto autopilot = makeAutopilot();
        const Autopilot::Keys keys = autopilot->decide();
        EXPECT_EQ(keys.up, c.up) << c.what;
        if (c.turnAway >= 90) {
            EXPECT_TRUE(keys.left || keys.right) << c.what << ": steering round at full lock";
        }
        autopilot.reset();
    }
}

TEST_F(AutopilotGLTest, FiresAPowerUpOnlyWhenItWouldHit)
{
    // The ship stands at point 0 of the big ring moving along it (−z) at
    // full speed; computer ships stand straight ahead, aside or along the path.
    struct EnemyAt {
        float ahead;        // along the ship's heading, units
        float aside;        // to its right, units
        float trackpoint;   // progress on the path
    };
    struct Case {
        const char* what;
        WeaponType type;
        float speed;
        std::vector<EnemyAt> field;
        bool fires;
    };
    const std::vector<Case> cases = {
        {"missile, ship 30 ahead in line", kMissile, 2.0f, {{30, 0.5f, 20}}, true},
        {"missile, ship 30 ahead 3 aside", kMissile, 2.0f, {{30, 3, 20}}, false},
        {"missile, ship 100 ahead", kMissile, 2.0f, {{100, 0, 64}}, false},
        {"missile, ship behind", kMissile, 2.0f, {{-20, 0, 590}}, false},
        {"bolt, ship 60 ahead in line", kPlasmaBolt, 2.0f, {{60, -0.5f, 38}}, true},
        {"bomb, two ships within 25 points", kThunderBomb, 2.0f, {{10, 5, 8}, {-20, 5, 585}}, true},
        {"bomb, one ship within 25 points", kThunderBomb, 2.0f, {{10, 5, 8}, {60, 5, 40}}, false},
        {"quake, two ships 20 to 110 points ahead", kQuakeDisruptor, 2.0f, {{40, 5, 30}, {150, 5, 100}}, true},
        {"quake, ships too close", kQuakeDisruptor, 2.0f, {{10, 5, 8}, {15, 5, 12}}, false},
        {"speed-up at full speed on an open ring", kSpeedup, 2.0f, {}, true},
        {"speed-up while slow", kSpeedup, 1.0f, {}, false},
    };
    for (const Case& c : cases) {
        buildRace(kRingPoints, kRingRadius, c.speed);
        for (const EnemyAt& e : c.field)
            addEnemy({float(kRingRadius) + e.aside, 3, -e.ahead}, e.trackpoint);
        player->setHasPowerup(true);
        player->setPowerupType(c.type);
        auto autopilot = makeAutopilot();
        EXPECT_EQ(autopilot->decide().space, c.fires) << c.what;
        player->setHasPowerup(false);
        EXPECT_FALSE(autopilot->decide().space) << c.what << ": nothing to fire";
        autopilot.reset();
        enemies.clear();
        drones.clear();
    }
}

// A missile or bolt flies straight on and ends where the road does, while
// the ship it was fired at keeps to its racing line at its own pace; a ship
// seen over a tick must come within the weapon's reach in one of the shot's
// updates (4 units apart here).
TEST_F(AutopilotGLTest, HoldsAShotThatWouldNotReachItsTargetOverTheRoad)
{
    enum class Road { kStraight, kRing };
    struct Case {
        const char* what;
        Road road;
        float shipAt;       // straight: x of the ship; the ring: the ship is at point 0
        float targetPoint;  // the computer ship's index on its racing line
        bool moving;        // seen moving for one tick, or standing
        bool fires;
    };
    // The straight's racing lines run on along +x to x = 700; its road ends at x = 600.
    const Case cases[] = {
        {"straight, moving ship 31 ahead", Road::kStraight, 100, 131, true, true},
        {"straight, moving ship met only past the road's end", Road::kStraight, 510, 571, true, false},
        {"straight, a ship standing where an update reaches it", Road::kStraight, 510, 570.5f, false, true},
        {"straight, a ship standing between two updates", Road::kStraight, 510, 572, false, false},
        {"ring, moving ship lined up 15 ahead follows the bend away", Road::kRing, 0, 8, true, false},
        {"ring, the same ship standing", Road::kRing, 0, 8, false, true},
    };
    for (const Case& c : cases) {
        for (const WeaponType type : {kMissile, kPlasmaBolt}) {
            if (c.road == Road::kStraight) {
                buildTrack(straightPath(700));
                buildShip({c.shipAt, 3, 0}).setRotation({0, -90, 0});
                player->setVelocity({2, 0, 0});
            } else {
                buildRace(kRingPoints, kRingRadius, 2.0f);
            }
            frame = kFirstRacingFrame;
            Enemyship& target = addEnemy(currentTrack->positionAtIndex(uint16_t(c.targetPoint), 0), c.targetPoint);
            player->setHasPowerup(true);
            player->setPowerupType(type);
            auto autopilot = makeAutopilot();
            autopilot->update();
            if (c.moving)
                tick(target);
            else
                target.setPosition(currentTrack->interpolatedPositionAtIndexpositionAtIndex(c.targetPoint, 0));
            autopilot->update();
            EXPECT_EQ(autopilot->decide().space, c.fires) << c.what << ", type " << type;
            autopilot.reset();
            enemies.clear();
            drones.clear();
        }
    }
}

// Whole ticks in the race's order: the autopilot, the player's ship, the
// computer ship, then the weapon. The power-up comes after the first tick,
// once the autopilot has seen the computer ship move. The shot closes on it
// by about 2.5 units a tick, more than the 2 the weapon's reach spans, so a
// shot fired at the wrong tick steps over it.
TEST_F(AutopilotGLTest, ItsShotsHitTheMovingShipsTheyAreFiredAt)
{
    std::vector<std::pair<float, WeaponType>> cases;  // the computer ship's path point, the weapon
    for (const float targetPoint : {131.0f, 138.0f, 145.0f, 152.0f, 160.0f, 175.0f})
        for (const WeaponType type : {kMissile, kPlasmaBolt})
            cases.emplace_back(targetPoint, type);
    for (const auto& [targetPoint, type] : cases) {
        buildTrack(straightPath(700));
        buildShip({100, 3, 0}).setRotation({0, -90, 0});
        player->setVelocity({2, 0, 0});
        auto weapon = std::make_unique<Weapon>();
        weapon->setEnabled(false);
        player->setWeapon(weapon.get());
        player->setPowerupType(type);
        frame = kFirstRacingFrame;
        raceTally = RaceTally{};
        Enemyship& target =
            addEnemy(currentTrack->interpolatedPositionAtIndexpositionAtIndex(targetPoint, 0), targetPoint);
        auto autopilot = makeAutopilot();
        for (int t = 0; t < 150 && raceTally.weapon(type).hits == 0; ++t) {
            if (t == 1)
                player->setHasPowerup(true);
            autopilot->update();
            ++frame;
            player->update();
            target.update();
            weapon->update();
        }
        EXPECT_EQ(raceTally.weapon(type).fired, 1) << "type " << type << ", ship at " << targetPoint;
        EXPECT_EQ(raceTally.weapon(type).hits, 1) << "type " << type << ", ship at " << targetPoint;
        EXPECT_TRUE(type == kMissile ? target.isHit() : !target.enabled()) << "type " << type;
        autopilot.reset();
        player->setWeapon(nullptr);
        weapon.reset();
        enemies.clear();
        drones.clear();
    }
}

// Firing would take the weapon over and end what it still plays out.
TEST_F(AutopilotGLTest, HoldsItsPowerUpWhileTheLastOneStillPlaysOut)
{
    for (const WeaponType type : {kMissile, kThunderBomb, kQuakeDisruptor, kPlasmaBolt, kSpeedup}) {
        buildRace(kRingPoints, kRingRadius, 2.0f);
        // Lined up 30 ahead, and with the second a crowd for the bomb and the quake.
        addEnemy({float(kRingRadius) + 0.5f, 3, -30}, 22);
        addEnemy({float(kRingRadius) + 5.0f, 3, -36}, 26);
        auto weapon = std::make_unique<Weapon>();
        player->setWeapon(weapon.get());
        player->setHasPowerup(true);
        player->setPowerupType(type);
        auto autopilot = makeAutopilot();
        EXPECT_FALSE(autopilot->decide().space) << "type " << type << " while a deployment runs";
        weapon->setEnabled(false);
        EXPECT_TRUE(autopilot->decide().space) << "type " << type << " once it has played out";
        autopilot.reset();
        player->setWeapon(nullptr);
        enemies.clear();
        drones.clear();
    }
}

TEST_F(AutopilotGLTest, SparesEliminatedShipsAndWaitsForAStraightToSpeedUp)
{
    buildRace(kRingPoints, kRingRadius, 2.0f);
    Enemyship& out = addEnemy({float(kRingRadius), 3, -30}, 20);
    out.setEnabled(false);
    player->setHasPowerup(true);
    player->setPowerupType(kMissile);
    auto autopilot = makeAutopilot();
    EXPECT_FALSE(autopilot->decide().space) << "an eliminated ship is no target";
    autopilot.reset();

    buildRace(120, 30.0, 2.0f);
    player->setHasPowerup(true);
    player->setPowerupType(kSpeedup);
    autopilot = makeAutopilot();
    EXPECT_FALSE(autopilot->decide().space) << "a tight ring is no straight";
}

}  // namespace
