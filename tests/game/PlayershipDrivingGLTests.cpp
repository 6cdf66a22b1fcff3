// The player's ship driven tick by tick on a small race made in code: the
// countdown, the key ramps and forces, the border bounce, hovering, progress
// and laps, the heading, bonus boxes, firing and the race position.
#include "effects/FireParticlesystem.h"
#include "game/Weapon.h"
#include "support/RaceFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kTolerance = 1e-4f;
// Yaw in degrees of a node facing +x.
constexpr float kFacingPlusX = -90.0f;
// The first tick in which the ship drives.
constexpr int32_t kFirstRacingFrame = 181;

const std::string kUp = std::to_string(kKeyCodeUp);
const std::string kLeft = std::to_string(kKeyCodeLeft);
const std::string kRight = std::to_string(kKeyCodeRight);
const std::string kSpace = std::to_string(kKeyCodeSpace);

double horizontalLength(Vector3D v)
{
    return std::sqrt(double(v.x) * v.x + double(v.z) * v.z);
}

// A wall across the road at x = `x`, facing back towards −x.
TriangleMesh wallFacingMinusX(float x)
{
    return MeshShapes::quad({x, -10, 50}, {0, 30, 0}, {0, 0, -100});
}

class PlayershipDrivingGLTest : public RaceFixture {
protected:
    void SetUp() override
    {
        RaceFixture::SetUp();
        resources.write("bonus.octree", buildOctree(MeshShapes::box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})));
    }
    void TearDown() override
    {
        weapon.reset();
        exhaust.reset();
        boxes.clear();
        RaceFixture::TearDown();
    }

    // A ship on a straight racing line at x = `x`, facing +x, ready to race.
    Playership& racingShip(float x = 10.0f, Vector3D velocity = {0, 0, 0}, float yaw = kFacingPlusX)
    {
        buildTrack(straightPath(500));
        Playership& ship = buildShip({x, 3, 0});
        ship.setRotation({0, yaw, 0});
        ship.setVelocity(velocity);
        ship.setRound(1);
        ship.setCurrpoint(int32_t(x) + 1);
        frame = kFirstRacingFrame;
        return ship;
    }
    void hold(std::vector<std::string> keys) { pressedKeys = std::move(keys); }
    // A racing ship at 1.5 units per tick along +x holding a missile, its weapon idle.
    Playership& shipHoldingAMissile()
    {
        Playership& ship = racingShip(10.0f, {1.5f, 0, 0});
        weapon = std::make_unique<Weapon>();
        weapon->setEnabled(false);
        ship.setWeapon(weapon.get());
        ship.setHasPowerup(true);
        ship.setPowerupType(kMissile);
        return ship;
    }
    Octree& addBonusBox(Vector3D position)
    {
        boxes.push_back(std::make_unique<Octree>("bonus"));
        boxes.back()->setPosition(position);
        bonusboxen.push_back(boxes.back().get());
        return *boxes.back();
    }
    bool touchesBorder(const Playership& ship) const
    {
        return intersectMeshes(*currentTrackBorder, Body(), ship.proxy(), ship.proxyPlacement()).intersects;
    }

    std::unique_ptr<Weapon> weapon;
    std::unique_ptr<FireParticlesystem> exhaust;
    std::vector<std::unique_ptr<Octree>> boxes;
};

// ------------------------------------------------------------ countdown

TEST_F(PlayershipDrivingGLTest, CountdownHoldsTheShipButPlacesItAgainstTheField)
{
    Playership& ship = racingShip(10.0f);
    ship.setRound(0);
    addEnemy({0, 2, 0}, 5.0f, 0);
    addEnemy({0, 2, 0}, 480.0f, 0);
    frame = 0;
    hold({kUp});
    while (frame < 180) {
        tick(ship);
        ASSERT_EQ(ship.position().x, 10.0f) << "frame " << frame;
        ASSERT_EQ(ship.ut(), 0);
        ASSERT_EQ(ship.round(), 0);
    }
    EXPECT_EQ(ship.placing(), 2) << "one computer ship ahead already in the countdown";
    tick(ship);
    EXPECT_EQ(frame, kFirstRacingFrame);
    EXPECT_EQ(ship.round(), 1);
    EXPECT_EQ(ship.ut(), 1);
    EXPECT_GT(ship.position().x, 10.0f) << "the ship drives in tick 181";
}

// ------------------------------------------------------------ keys and forces

TEST_F(PlayershipDrivingGLTest, RampsRiseByOnePerTickAndFallByThree)
{
    Playership& ship = racingShip();
    const std::vector<int32_t> held = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10};
    const std::vector<int32_t> released = {7, 4, 1, 0, 0};
    hold({kUp, kLeft, kRight});
    for (int32_t expected : held) {
        tick(ship);
        EXPECT_EQ(ship.ut(), expected);
        EXPECT_EQ(ship.lt(), expected);
        EXPECT_EQ(ship.rt(), expected);
    }
    hold({});
    for (int32_t expected : released) {
        tick(ship);
        EXPECT_EQ(ship.ut(), expected);
        EXPECT_EQ(ship.lt(), expected);
        EXPECT_EQ(ship.rt(), expected);
    }
}

TEST_F(PlayershipDrivingGLTest, SteeringPushesSidewaysAndBothSidesCancel)
{
    const struct {
        std::vector<std::string> keys;
        int sideways;  // sign of the velocity's z: +z is the right of a ship facing +x
    } cases[] = {{{kUp}, 0}, {{kUp, kRight}, 1}, {{kUp, kLeft}, -1}, {{kUp, kLeft, kRight}, 0}};
    for (const auto& c : cases) {
        Playership& ship = racingShip(10.0f, {1, 0, 0});
        hold(c.keys);
        for (int t = 0; t < 5; ++t)
            tick(ship);
        const float z = ship.velocity().z;
        if (c.sideways == 0) {
            EXPECT_NEAR(z, 0.0f, 1e-6) << c.keys.size() << " keys";
        } else {
            EXPECT_GT(z * float(c.sideways), 0.01f) << c.keys.size() << " keys";
        }
        EXPECT_EQ(ship.velocity().y, 0.0f);
    }
}

TEST_F(PlayershipDrivingGLTest, FullThrottleSettlesAtTheTerminalSpeedAndSizesTheExhaust)
{
    Playership& ship = racingShip(0.0f);
    exhaust = std::make_unique<FireParticlesystem>(16);
    ::fire = exhaust.get();
    hold({kUp});
    for (int t = 0; t < 300; ++t)
        tick(ship);
    EXPECT_NEAR(ship.velocity().x, 40.0 * (10.0 / 200 + 0.001), 0.005);
    EXPECT_NEAR(ship.velocity().z, 0.0f, 1e-5);
    EXPECT_NEAR(exhaust->size(), horizontalLength(ship.velocity()), 1e-3) << "the speed of the tick's move";
    EXPECT_NEAR(ship.rotation().y, kFacingPlusX, 0.01f) << "straight on";
}

TEST_F(PlayershipDrivingGLTest, IdleThrustFromStandstillBuildsNoSpeed)
{
    const struct {
        float yaw;
        Vector3D velocity;  // after one tick without keys
    } cases[] = {
        {30.0f, {0, 0, 0}},        // both components below 0.001 are dropped
        {0.0f, {0, 0, -0.001f}},   // along −z exactly: the component stays
    };
    for (const auto& c : cases) {
        Playership& ship = racingShip(10.0f, {0, 0, 0}, c.yaw);
        ship.setRotation({0, c.yaw, 25});  // banked from an earlier tick
        const Vector3D before = ship.position();
        tick(ship);
        EXPECT_EQ(ship.rotation().z, 0.0f) << "a ship too slow to turn is levelled";
        EXPECT_NEAR(ship.velocity().x, c.velocity.x, 1e-9) << "yaw " << c.yaw;
        EXPECT_NEAR(ship.velocity().z, c.velocity.z, 1e-9) << "yaw " << c.yaw;
        EXPECT_LE(std::fabs(ship.position().x - before.x), 0.001f + 1e-6f);
        EXPECT_LE(std::fabs(ship.position().z - before.z), 0.001f + 1e-6f);
    }
}

TEST_F(PlayershipDrivingGLTest, SpeedupBoostsTheVelocityAndWidensTheView)
{
    Playership& ship = racingShip(10.0f, {1, 0, 0});
    suEnabled = 1;
    suSpeedup = 0.5f;
    tick(ship);
    // After the drag the velocity is 1 + 0.001 − 1/40, then boosted by 0.5 %.
    EXPECT_NEAR(ship.velocity().x, (1.0 + 0.001 - 1.0 / 40) * 1.005, 1e-6);
    EXPECT_FLOAT_EQ(scene->camera()->fov(), 60.0f);
    // However the speed-up ends, the view goes back with it.
    suEnabled = 0;
    tick(ship);
    EXPECT_FLOAT_EQ(scene->camera()->fov(), 45.0f);
    scene->camera()->setFov(45.0f);
    scene->camera()->updateProjection();
}

// ------------------------------------------------------------ border

TEST_F(PlayershipDrivingGLTest, BorderHitsPushOutAndBounceByTheirIncidence)
{
    const double drag = 0.001 - 0.5 / 40;  // the forward force on a ship at 0.5 units per tick
    const struct {
        const char* name;
        float yaw;           // the heading, along the velocity
        Vector3D direction;  // unit velocity
        double kept;         // cos²α − 0.2, at least 0
        double push;         // sin α × 0.5
    } cases[] = {
        {"head-on", kFacingPlusX, {1, 0, 0}, 0.0, 0.5},
        {"at 45 degrees", -135.0f, {float(std::sqrt(0.5)), 0, float(std::sqrt(0.5))}, 0.3, std::sqrt(0.5) * 0.5},
    };
    for (const auto& c : cases) {
        buildBorder(wallFacingMinusX(20.0f));
        const Vector3D v = {c.direction.x * 0.5f, 0, c.direction.z * 0.5f};
        Playership& ship = racingShip(19.3f, v, c.yaw);
        tick(ship);
        const double speed = 0.5 + drag;  // along the heading after the forces
        const double expectedX = (c.direction.x * speed - c.push * speed) * c.kept;
        const double expectedZ = c.direction.z * speed * c.kept;
        EXPECT_NEAR(ship.velocity().x, expectedX, 1e-5) << c.name;
        EXPECT_NEAR(ship.velocity().z, expectedZ, 1e-5) << c.name;
        EXPECT_EQ(ship.velocity().y, 0.0f) << c.name;
        EXPECT_FALSE(touchesBorder(ship)) << c.name << ": pushed out";
        // One 0.1-unit step less would still touch: the push-out stops at once.
        Body oneStepLess = ship.proxyPlacement();
        oneStepLess.setPosition({ship.position().x + 0.1f, ship.position().y, ship.position().z});
        EXPECT_TRUE(intersectMeshes(*currentTrackBorder, Body(), ship.proxy(), oneStepLess).intersects) << c.name;
    }
}

TEST_F(PlayershipDrivingGLTest, HeadOnHitOnADiagonalWallStopsTheShipAtEverySpeed)
{
    // Velocity and normal exactly opposed: their rounded cosine often falls
    // just past −1 on a diagonal, which must still count as head-on.
    const float root = float(std::sqrt(0.5));
    for (float speed : {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}) {  // slower than the proxy is thick
        buildBorder(MeshShapes::quad({45, -10, -5}, {-50, 0, 50}, {0, 30, 0}));  // facing (−1, 0, −1)
        const float along = 20.0f - 0.55f * root;  // proxy 0.05 off the wall
        Playership& ship = racingShip(along, {speed * root, 0, speed * root}, -135.0f);
        ship.setPosition({along, 3, along});
        tick(ship);
        EXPECT_EQ(ship.velocity().x, 0.0f) << "speed " << speed;
        EXPECT_EQ(ship.velocity().z, 0.0f) << "speed " << speed;
        EXPECT_FALSE(touchesBorder(ship)) << "speed " << speed;
    }
}

TEST_F(PlayershipDrivingGLTest, ProgressStaysOnAPathShorterThanItsSearch)
{
    buildTrack(straightPath(3));
    Playership& ship = buildShip({1, 3, 0});
    ship.setRotation({0, kFacingPlusX, 0});
    ship.setRound(1);
    ship.setCurrpoint(1);
    frame = kFirstRacingFrame;
    tick(ship);
    EXPECT_GE(ship.currpoint(), 0);
    EXPECT_LT(ship.currpoint(), 3);
}

TEST_F(PlayershipDrivingGLTest, BorderContactAtAStandstillOnlyPushesOut)
{
    buildBorder(wallFacingMinusX(20.0f));
    Playership& ship = racingShip(19.8f, {0, 0, 0}, 30.0f);  // the idle thrust is dropped again
    tick(ship);
    EXPECT_EQ(ship.velocity().x, 0.0f);
    EXPECT_EQ(ship.velocity().z, 0.0f);
    EXPECT_FALSE(touchesBorder(ship));
    EXPECT_LT(ship.position().x, 19.5f);
}

TEST_F(PlayershipDrivingGLTest, ABorderFaceWithoutAreaNeitherHangsNorCorruptsTheShip)
{
    // A sliver face has no normal to push along or bounce off; the box
    // around it makes sure the proxy touches the border.
    TriangleMesh sliver;
    sliver.vertices = {{{10, -5, 0}, {0, 1, 0}, {0, 0}}, {{10, 10, 0}, {0, 1, 0}, {0, 0}}, {{10, 2, 0}, {0, 1, 0}, {0, 0}}};
    sliver.faces = {{0, 1, 2}};
    buildBorder(MeshShapes::merged(sliver, MeshShapes::box({9.9f, -5, -0.1f}, {10.1f, 10, 0.1f})));
    const struct {
        const char* name;
        Vector3D velocity;
        float yaw;
    } cases[] = {{"standing", {0, 0, 0}, 30.0f}, {"moving", {0.5f, 0, 0}, kFacingPlusX}};
    for (const auto& c : cases) {
        Playership& ship = racingShip(9.6f, c.velocity, c.yaw);
        tick(ship);
        ASSERT_TRUE(touchesBorder(ship)) << c.name << ": stuck on the sliver, but the tick ended";
        EXPECT_TRUE(std::isfinite(ship.velocity().x) && std::isfinite(ship.velocity().z)) << c.name;
        EXPECT_TRUE(std::isfinite(ship.position().x) && std::isfinite(ship.position().z)) << c.name;
        EXPECT_NEAR(ship.position().x, 9.6f + c.velocity.x, 0.05f) << c.name;
    }
}

// ------------------------------------------------------------ hover

TEST_F(PlayershipDrivingGLTest, HoversThreeAboveTheRoadAndKeepsItsHeightOffIt)
{
    const struct {
        float x;
        float startY;
        float expectedY;
    } cases[] = {{10, 10, 3}, {10, 1, 3}, {700, 10, 10}};  // the road ends at x = 600
    for (const auto& c : cases) {
        Playership& ship = racingShip(c.x);
        ship.setPosition({c.x, c.startY, 0});
        tick(ship);
        EXPECT_NEAR(ship.position().y, c.expectedY, kTolerance) << "x " << c.x << " from y " << c.startY;
    }
}

// ------------------------------------------------------------ progress and laps

class PlayershipProgressGLTest : public PlayershipDrivingGLTest {
protected:
    static constexpr int kPoints = 400;

    void SetUp() override
    {
        PlayershipDrivingGLTest::SetUp();
        buildTrack(ring(kPoints, 60));
        subject = &buildShip();
        subject->setRound(1);
        frame = kFirstRacingFrame;
    }
    // Puts the standing ship on track-path point k (where it hovers) for one tick.
    void visit(int k)
    {
        subject->setVelocity({0, 0, 0});
        Vector3D at = track->positionAtIndex(uint16_t(k));
        at.y += 1.0f;
        subject->setPosition(at);
        tick(*subject);
    }
    void clearMessage() { tmpMsg->text = "old"; }

    Playership* subject = nullptr;
};

TEST_F(PlayershipProgressGLTest, StopsOnePastTheNearestPoint)
{
    subject->setCurrpoint(100);
    visit(102);
    EXPECT_EQ(subject->currpoint(), 103);
    EXPECT_EQ(tmpMsg->text, "old");
}

TEST_F(PlayershipProgressGLTest, CountsALapAcrossPointZero)
{
    subject->setCurrpoint(390);
    for (int k : {392, 395, 398, 399, 0, 1, 3})
        visit(k);
    EXPECT_EQ(subject->round(), 2);
    EXPECT_EQ(subject->currpoint(), 4);
    EXPECT_EQ(tmpMsg->text, "old") << "no wrong-way warning on the way";
}

TEST_F(PlayershipProgressGLTest, WarnsOnEveryBackwardStep)
{
    subject->setCurrpoint(51);
    visit(50);
    EXPECT_EQ(subject->currpoint(), 51);
    visit(49);
    EXPECT_EQ(tmpMsg->text, "Wrong Way!");
    clearMessage();
    visit(49);
    EXPECT_EQ(tmpMsg->text, "old") << "standing still is no wrong way";
    visit(48);
    EXPECT_EQ(tmpMsg->text, "Wrong Way!");
    EXPECT_EQ(subject->round(), 1);
}

// Path points visited one tick each from `from` (not included) round to
// `to`, `step` points at a time; `from` = `to` goes a whole lap. Backward steps
// of four stay within the progress search's reach, and forward steps must stay
// below the hundred points that count as a jump across the line.
std::vector<int> walk(int from, int to, int step, int points)
{
    std::vector<int> visits;
    int k = from;
    do {
        const int remaining = step > 0 ? (to - k + points) % points : (k - to + points) % points;
        k = remaining != 0 && remaining <= std::abs(step) ? to : ((k + step) % points + points) % points;
        visits.push_back(k);
    } while (k != to);
    return visits;
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const std::vector<int>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Only laps driven count: a backward crossing of the start line owes a lap,
// which the next forward crossing pays back instead of counting.
TEST_F(PlayershipProgressGLTest, OnlyLapsDrivenRoundTheCircuitCount)
{
    const int n = kPoints;
    const struct {
        const char* what;
        int16_t round;
        int start;
        std::vector<int> visits;
        int16_t roundAfter;
        int16_t owedAfter;
    } cases[] = {
        {"a lap forward", 1, 390, {392, 395, 398, 399, 0, 1, 3}, 2, 0},
        {"backwards over the line", 1, 3, {2, 1, 0, 399, 398, 396}, 1, 1},
        {"backwards over the line and forward again", 1, 3, {2, 1, 0, 399, 398, 396, 398, 399, 0, 2}, 1, 0},
        {"the same on the last lap does not finish", 3, 3, {2, 1, 0, 399, 398, 396, 398, 399, 0, 2}, 3, 0},
        {"backwards and forward twice, then a lap forward", 1, 3,
         joined({{2, 0, 398, 396, 399, 2}, {0, 398, 396, 399, 2}, walk(2, 2, 50, n)}), 2, 0},
        {"a whole lap backwards", 1, 3, walk(3, 3, -4, n), 1, 1},
        {"a whole lap backwards, then one forward", 1, 3, joined({walk(3, 3, -4, n), walk(3, 3, 50, n)}), 1, 0},
        {"two whole laps backwards", 1, 3, joined({walk(3, 3, -4, n), walk(3, 3, -4, n)}), 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        subject = &buildShip();
        subject->setRound(c.round);
        subject->setCurrpoint(c.start);
        for (int k : c.visits)
            visit(k);
        EXPECT_EQ(subject->round(), c.roundAfter);
        EXPECT_EQ(subject->lapsOwed(), c.owedAfter);
        EXPECT_EQ(subject->drivenRound(), c.roundAfter - c.owedAfter);
    }
}

// Behind the start line after crossing it backwards, the ship is placed by the
// laps it drove: behind a ship just past the line on the same round, still
// ahead of one that has not reached the line yet.
TEST_F(PlayershipProgressGLTest, BehindTheLineAfterCrossingItBackwardsPlacesByTheLapsDriven)
{
    addEnemy({0, 2, 0}, 10.0f, 1);    // just past the line, first lap
    addEnemy({0, 2, 0}, 390.0f, 0);   // still before the line, not yet racing its first lap
    subject->setCurrpoint(3);
    visit(2);
    EXPECT_EQ(subject->placing(), 2) << "in front of the line: behind the ship past it, ahead of the other";
    for (int k : {1, 0, 399, 398})
        visit(k);
    ASSERT_EQ(subject->lapsOwed(), 1);
    EXPECT_EQ(subject->placing(), 2) << "behind the line: the ship past it is ahead, the other still behind";
    addEnemy({0, 2, 0}, 399.5f, 0);
    visit(398);
    EXPECT_EQ(subject->placing(), 3) << "one nearer the line is ahead too";
    for (int k : {399, 0, 2, 6})
        visit(k);
    EXPECT_EQ(subject->lapsOwed(), 0);
    EXPECT_EQ(subject->round(), 1);
    EXPECT_EQ(subject->placing(), 2) << "back over the line: ahead of those behind it again";
}

// ------------------------------------------------------------ heading

TEST_F(PlayershipDrivingGLTest, HeadingFollowsTheMotionAndRollsIntoTheTurn)
{
    const struct {
        double turnDegrees;  // of the velocity from the heading; positive towards +z, the right
    } cases[] = {{5.0}, {-5.0}, {1.0}};
    for (const auto& c : cases) {
        const double turn = c.turnDegrees * kPi / 180;
        Playership& ship = racingShip(10.0f, {float(std::cos(turn)), 0, float(std::sin(turn))});
        tick(ship);
        // The drag pulls along the old heading: the new heading is the velocity after it.
        const Vector3D v = ship.velocity();
        const double newTurn = std::atan2(double(v.z), double(v.x)) * 180 / kPi;
        EXPECT_NEAR(ship.rotation().y, kFacingPlusX - newTurn, 1e-3) << c.turnDegrees;
        EXPECT_NEAR(ship.rotation().z, -10 * newTurn, 0.05) << "a right turn rolls negative; " << c.turnDegrees;
        EXPECT_NEAR(ship.rotation().x, 0.0f, 1e-4);
    }
}

TEST_F(PlayershipDrivingGLTest, PitchFollowsASlopeButNotAJump)
{
    const struct {
        float step;          // height of the road ahead of the ship
        float expectedPitch;
    } cases[] = {{0.2f, float(std::atan2(0.2, 1.0) * 180 / kPi)}, {2.5f, 0.0f}};
    for (const auto& c : cases) {
        // The line query takes the first face it meets, not the nearest:
        // the road ends where the raised part begins.
        resources.write("road.octree", buildOctree(MeshShapes::merged(
                                           MeshShapes::quad({-200, 0, 400}, {211.5f, 0, 0}, {0, 0, -800}),
                                           MeshShapes::quad({11.5f, c.step, 400}, {588.5f, 0, 0}, {0, 0, -800}))));
        Playership& ship = racingShip(10.0f, {1, 0, 0});
        tick(ship);
        EXPECT_NEAR(ship.rotation().x, c.expectedPitch, 0.5f) << "step " << c.step;
        EXPECT_EQ(ship.xrot(), ship.rotation().x) << "step " << c.step;
    }
}

// ------------------------------------------------------------ bonus boxes and firing

TEST_F(PlayershipDrivingGLTest, TakesEveryBonusBoxItTouchesInOneTick)
{
    Playership& ship = racingShip(10.0f);
    Octree& first = addBonusBox({10, 3, 0.5f});
    Octree& second = addBonusBox({10.5f, 3.5f, -0.5f});
    Octree& far = addBonusBox({30, 3, 0});
    Octree& taken = addBonusBox({10, 3, 0});
    taken.setEnabled(false);
    tick(ship);
    EXPECT_FALSE(first.enabled());
    EXPECT_FALSE(second.enabled());
    EXPECT_TRUE(far.enabled());
    EXPECT_TRUE(ship.hasPowerup());
    EXPECT_GE(ship.powerupType(), kMissile);
    EXPECT_LE(ship.powerupType(), kSpeedup);
}

TEST_F(PlayershipDrivingGLTest, HoldingAPowerupTakesNoBox)
{
    Playership& ship = racingShip(10.0f);
    ship.setHasPowerup(true);
    ship.setPowerupType(kQuakeDisruptor);
    Octree& box = addBonusBox({10, 3, 0});
    tick(ship);
    EXPECT_TRUE(box.enabled());
    EXPECT_EQ(ship.powerupType(), kQuakeDisruptor);
}

// Keys pressed and released between two ticks, through the keyboard's own
// handling as the event pump delivers them: each acts for the next tick.
TEST_F(PlayershipDrivingGLTest, ATapBetweenTwoTicksFiresAndStepsARampOnce)
{
    Playership& ship = shipHoldingAMissile();
    handleKey(SDLK_SPACE, true);
    handleKey(SDLK_SPACE, false);
    handleKey(SDLK_LEFT, true);
    handleKey(SDLK_LEFT, false);
    tick(ship);
    EXPECT_FALSE(ship.hasPowerup()) << "the tapped space fired";
    EXPECT_TRUE(weapon->enabled());
    EXPECT_EQ(ship.lt(), 1) << "the tapped left raised its ramp once";
    tick(ship);
    EXPECT_EQ(ship.lt(), 0) << "and let it fall in the next tick";
    EXPECT_TRUE(pressedKeys.empty());
}

TEST_F(PlayershipDrivingGLTest, SpaceFiresTheHeldPowerupFromTheShip)
{
    Playership& ship = shipHoldingAMissile();
    hold({kSpace});
    tick(ship);
    EXPECT_FALSE(ship.hasPowerup());
    EXPECT_TRUE(weapon->enabled());
    EXPECT_EQ(weapon->type(), kMissile);
    EXPECT_EQ(weapon->startFrame(), frame);
    EXPECT_EQ(weapon->position().x, 10.0f) << "where the ship was before its move";
    EXPECT_EQ(weapon->rotation().y, kFacingPlusX);
    EXPECT_NEAR(weapon->speed().x, 3.5f, kTolerance) << "the ship's velocity, 2 units per tick faster";

    const int32_t fired = frame;
    tick(ship);
    EXPECT_EQ(weapon->startFrame(), fired) << "space without a power-up fires nothing";
    EXPECT_EQ(raceTally.powerupsFired, 1);
    for (WeaponType type = 0; type < kWeaponTypeCount; ++type) {
        const WeaponTally& tally = raceTally.weapon(type);
        EXPECT_EQ(tally.fired, type == kMissile ? 1 : 0) << "type " << type;
        EXPECT_EQ(tally.firedTicks, type == kMissile ? std::vector<int32_t>{fired} : std::vector<int32_t>{})
            << "type " << type;
    }
}

// ------------------------------------------------------------ placing

TEST_F(PlayershipDrivingGLTest, PlacesItselfAmongTheEnabledComputerShips)
{
    Playership& ship = racingShip(49.0f);
    ship.setCurrpoint(50);
    const struct {
        int16_t round;
        float nearestTrackpoint;
        bool enabled;
    } field[] = {
        {1, 49.5f, true},   // behind
        {1, 50.0f, true},   // a tie counts as ahead
        {1, 50.5f, true},   // ahead
        {0, 300.0f, true},  // a lap down
        {2, 0.0f, true},    // a lap up
        {2, 5.0f, false},   // eliminated: out of the placing
        {1, 10.0f, false},
    };
    for (const auto& e : field)
        addEnemy({0, 2, 0}, e.nearestTrackpoint, e.round).setEnabled(e.enabled);
    ship.setPosition({49, 3, 0});
    tick(ship);
    ASSERT_EQ(ship.currpoint(), 50);
    EXPECT_EQ(ship.placing(), 4) << "three enabled ships not behind";

    for (Enemyship* enemy : enemies)
        enemy->setEnabled(false);
    tick(ship);
    EXPECT_EQ(ship.placing(), 1);
}

}  // namespace
