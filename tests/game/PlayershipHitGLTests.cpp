// The player's ship hit by a computer ship's weapon: it spins once while its
// motion dips to a standstill and recovers, deaf to the driving keys, and a
// second hit starts the spin over.
#include "game/Playership.h"
#include "game/Weapon.h"
#include "platform/GLEntryPoints.h"
#include "support/RaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// At yaw 0 a node faces −z; turning by −90 gives (−sin y, 0, −cos y) = (1, 0, 0).
constexpr float kFacingPlusX = -90.0f;
constexpr int32_t kFirstRacingFrame = 181;
constexpr float kSpeed = 1.5f;  // units per tick along +x

const std::string kUp = std::to_string(kKeyCodeUp);
const std::string kLeft = std::to_string(kKeyCodeLeft);
const std::string kSpace = std::to_string(kKeyCodeSpace);

class PlayershipHitGLTest : public RaceFixture {
protected:
    // A racing ship at kSpeed along +x, facing along it, holding a missile.
    Playership& racingShip()
    {
        buildTrack(straightPath(2000));
        Playership& ship = buildShip({10, 3, 0});
        ship.setRotation({0, kFacingPlusX, 0});
        ship.setVelocity({kSpeed, 0, 0});
        ship.setRound(1);
        ship.setCurrpoint(11);
        weapon = std::make_unique<Weapon>();
        // Starts disabled, so that enabled() turning true can only mean a shot was fired.
        weapon->setEnabled(false);
        // The ship gets a plain pointer; the fixture's unique_ptr keeps ownership.
        ship.setWeapon(weapon.get());
        ship.setHasPowerup(true);
        ship.setPowerupType(kMissile);
        frame = kFirstRacingFrame;
        return ship;
    }
    void TearDown() override
    {
        // Left to the member's destructor, the weapon would outlive the base class's teardown.
        weapon.reset();
        RaceFixture::TearDown();
    }
    // How far the ship moves along x in the next tick.
    float stepOfNextTick(Playership& ship)
    {
        const float before = ship.position().x;
        tick(ship);
        return ship.position().x - before;
    }
    // The yaw the node's own transform turns by, read back from GL.
    static float drawnYawDegrees(const Playership& ship)
    {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // From the identity, the matrix read back holds the ship's transform alone; the pop then
        // restores what was there.
        glLoadIdentity();
        ship.transform();
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glPopMatrix();
        // Ry maps −z to (−sin y, 0, −cos y): column 2 holds (sin y, 0, cos y).
        return float(std::atan2(m[8], m[10]) / kPi * 180.0);
    }

    std::unique_ptr<Weapon> weapon;
};

// Wraps a yaw into (−180, 180].
float wrapped(float degrees)
{
    // fmod keeps the sign and leaves a value between −360 and 360, so one correction is enough:
    // 270 becomes −90, and −180 becomes 180.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    if (d <= -180.0f)
        d += 360.0f;
    return d;
}

TEST_F(PlayershipHitGLTest, TheMotionDipsToAStandstillAndRecoversWhileTheShownHeadingTurnsOnce)
{
    Playership& ship = racingShip();
    EXPECT_TRUE(ship.hit()) << "a first hit sets the ship spinning";
    const int32_t hitAt = frame;
    EXPECT_EQ(ship.hitFrame(), hitAt);
    float turned = 0.0f;
    float previousSpin = 0.0f;
    // The last tick, t = kHitTicks, still belongs to the spin, although the ship is back at full
    // speed by then.
    for (int32_t t = 1; t <= Playership::kHitTicks; ++t) {
        const float step = stepOfNextTick(ship);
        ASSERT_TRUE(ship.isHit()) << "t " << t;
        // The sine is 0 at both ends and 1 halfway. With 60 ticks the step is 0.75 at t = 10, 0 at
        // t = 30 and 1.5 again at t = 60.
        EXPECT_NEAR(step, kSpeed * (1.0 - std::sin(kPi * t / Playership::kHitTicks)), 1e-4) << "t " << t;
        EXPECT_FLOAT_EQ(ship.spinYaw(), 6.0f * float(t)) << "t " << t;
        // The drawn yaw comes back from atan2 within half a turn, while spinYaw() runs up to 360,
        // so the difference must be wrapped: at t = 60 it is −90 + 90 − 360, which wraps to 0.
        EXPECT_NEAR(wrapped(drawnYawDegrees(ship) - kFacingPlusX - ship.spinYaw()), 0.0f, 0.05f)
            << "the drawn ship turns by the spin, t " << t;
        // The spin is kept apart from rotation(), which must stay at −90 while the drawn ship
        // turns.
        EXPECT_NEAR(ship.rotation().y, kFacingPlusX, 0.01f) << "the heading the chase camera follows, t " << t;
        turned += ship.spinYaw() - previousSpin;
        previousSpin = ship.spinYaw();
    }
    EXPECT_FLOAT_EQ(turned, 360.0f) << "one full turn";
    EXPECT_NEAR(ship.velocity().x, kSpeed, 1e-6) << "the velocity it was hit at carries it on";

    tick(ship);
    EXPECT_FALSE(ship.isHit()) << "over after 60 ticks";
    EXPECT_EQ(ship.spinYaw(), 0.0f);
    EXPECT_NEAR(wrapped(drawnYawDegrees(ship) - kFacingPlusX), 0.0f, 0.05f);
}

TEST_F(PlayershipHitGLTest, TheDrivingKeysAndFiringDoNothingUntilTheSpinIsOver)
{
    Playership& ship = racingShip();
    ship.hit();
    // The keys stay held through the whole spin and the tick after it, so no new press is needed
    // for them to act again.
    pressedKeys = {kUp, kLeft, kSpace};
    for (int32_t t = 1; t <= Playership::kHitTicks; ++t) {
        tick(ship);
        ASSERT_EQ(ship.ut(), 0) << "t " << t;
        ASSERT_EQ(ship.lt(), 0) << "t " << t;
        ASSERT_TRUE(ship.hasPowerup()) << "t " << t;
        ASSERT_FALSE(weapon->enabled()) << "t " << t;
    }
    EXPECT_EQ(raceTally.powerupsFired, 0);

    tick(ship);
    EXPECT_FALSE(ship.isHit());
    // A count of 1 shows that the ticks held during the spin were not saved up.
    EXPECT_EQ(ship.ut(), 1) << "the held throttle acts again";
    EXPECT_EQ(ship.lt(), 1);
    EXPECT_FALSE(ship.hasPowerup()) << "and so does firing";
    EXPECT_TRUE(weapon->enabled());
}

TEST_F(PlayershipHitGLTest, ASecondHitDuringTheSpinStartsItOver)
{
    Playership& ship = racingShip();
    ship.hit();
    // A third of the way in, the ship is down to about 0.2 units per tick. The steps expected
    // below still start from kSpeed, so the second hit must not take the slowed motion as its new
    // speed.
    constexpr int32_t kSecondHitAfter = 20;
    for (int32_t t = 0; t < kSecondHitAfter; ++t)
        tick(ship);
    // The false return does not mean the hit was ignored: the loop below needs the spin to start
    // again from here.
    EXPECT_FALSE(ship.hit()) << "already spinning: it counts as no new spin";
    const int32_t secondAt = frame;
    for (int32_t t = 1; t <= Playership::kHitTicks; ++t) {
        const float step = stepOfNextTick(ship);
        ASSERT_TRUE(ship.isHit()) << "t " << t << " after the second hit";
        EXPECT_NEAR(step, kSpeed * (1.0 - std::sin(kPi * t / Playership::kHitTicks)), 1e-4) << "t " << t;
        // Counted from the second hit, the first tick shows 6 degrees, not the 126 the first spin
        // would have reached.
        EXPECT_FLOAT_EQ(ship.spinYaw(), 6.0f * float(frame - secondAt));
    }
    tick(ship);
    EXPECT_FALSE(ship.isHit());
    EXPECT_EQ(frame - secondAt, Playership::kHitTicks + 1);
}

}  // namespace
