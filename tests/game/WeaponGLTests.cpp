// The weapon's deployments on a small race made in code: each timeline, the
// ships it affects, the globals it publishes and what it draws.
#include "effects/GoochShader.h"
#include "effects/WeaponParticlesystem.h"
#include "game/Weapon.h"
#include "support/RaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Fires a single weapon and steps it tick by tick against ships placed at chosen points of a
// straight road. deploy() fires it and runs the update of that same tick, nextTick() moves on by
// one, and elapsed() counts from the weapon's own start frame, so expectations are written in
// ticks since firing. The frame counter, the race tally and the qd and su globals are shared with
// the code under test. Two of the tests also draw the weapon and read the pixels back.
constexpr double kPi = 3.14159265358979323846;
constexpr float kTolerance = 1e-4f;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// Yaw in degrees of a node facing +x.
constexpr float kFacingPlusX = -90.0f;

// Each test starts with a 500-point straight road, the ship at (10, 3, 0) and a weapon that is
// switched off, so nothing of it runs until deploy().
class WeaponGLTest : public RaceFixture {
protected:
    void SetUp() override
    {
        // The base comes first, because the track, the ship and the weapon's place in the scene
        // all build on what it sets up.
        RaceFixture::SetUp();
        buildTrack(straightPath(500));
        buildShip({10, 3, 0});
        weapon = std::make_unique<Weapon>();
        weapon->setEnabled(false);
    }
    void TearDown() override
    {
        // The weapon goes before the base is torn down: its destruction takes its shading node out
        // of the scene, which must still exist then.
        weapon.reset();
        RaceFixture::TearDown();
    }

    // Deploys `type` as the ship does, at `frame` = startFrame, then runs
    // the weapon's update of that same tick (elapsed 0).
    void deploy(WeaponType type, Vector3D position, Vector3D speed, float yaw = kFacingPlusX,
                int32_t startFrame = 500)
    {
        // Set before deploy(), where the weapon takes its start frame. With the default of 500 the
        // update below runs at elapsed 0, and the next tick is frame 501.
        frame = startFrame;
        weapon->setPosition(position);
        weapon->setRotation({0, yaw, 0});
        weapon->setSpeed(speed);
        weapon->setType(type);
        weapon->deploy();
        weapon->update();
    }
    // The weapon's update in the next tick.
    void nextTick() { tick(*weapon); }
    // Ticks since the latest firing; another deploy() starts the count from 0 again.
    int32_t elapsed() const { return frame - weapon->startFrame(); }
    // The race tally's hits of every weapon type, indexed by type.
    static std::vector<int32_t> hitsByWeapon()
    {
        // Comparing the whole list shows both that the right weapon got the credit and that no
        // other one did: two hits by type 3 read {0, 0, 0, 2, 0, 0, 0}.
        std::vector<int32_t> hits;
        for (const WeaponTally& tally : raceTally.byWeapon)
            hits.push_back(tally.hits);
        return hits;
    }

    // Held by pointer so that a test can destroy the weapon halfway and build another under
    // different conditions.
    std::unique_ptr<Weapon> weapon;
};

// ------------------------------------------------------------ construction

TEST_F(WeaponGLTest, HangsItsMeshesUnderItsOwnShadingNodeInTheScene)
{
    // One object only: the bomb and the missile hang below the shading node, not directly in the
    // scene.
    ASSERT_EQ(scene->objects().size(), 1u);
    EXPECT_EQ(scene->objects()[0], &weapon->meshShader());
    EXPECT_TRUE(weapon->meshShader().fixedPipeline());
    const std::vector<SceneNode*> expected = {&weapon->bomb(), &weapon->missile()};
    EXPECT_EQ(weapon->meshShader().children(), expected);
    EXPECT_EQ(weapon->bomb().name(), "bomb");
    EXPECT_EQ(weapon->missile().name(), "missile");
    EXPECT_FALSE(weapon->bomb().enabled());
    EXPECT_FALSE(weapon->missile().enabled());
    // Stops the test here if there is no particle system, since the next lines go through the
    // pointer.
    ASSERT_NE(weapon->wps(), nullptr);
    EXPECT_FALSE(weapon->wps()->enabled());
    EXPECT_EQ(weapon->wps()->particleCount(), Weapon::kBoltParticles);

    weapon.reset();
    EXPECT_TRUE(scene->objects().empty()) << "the shading node leaves with the weapon";
}

TEST_F(WeaponGLTest, DisabledWeaponDoesNothing)
{
    weapon->setType(kSpeedup);
    // Raised by hand so that an end step would show: the speed-up's end sets this flag back to 0.
    suEnabled = 1;
    frame = 1000;
    weapon->update();
    EXPECT_EQ(suEnabled, 1) << "no end step runs while disabled";
    EXPECT_EQ(suSpeedup, 0.0f);
}

// ------------------------------------------------------------ thunder bomb

TEST_F(WeaponGLTest, ThunderBombHitsEveryShipWithin39PointsAfter81Ticks)
{
    // Reach is measured along the track from this point, not in world units: the enemies below all
    // stand at (0, 2, 0) and differ only in their track point.
    ship->setCurrpoint(200);
    const struct {
        float nearestTrackpoint;
        bool enabled;
        bool hit;
    } cases[] = {
        {239.9f, true, true},   // 39.9 ahead truncates to 39
        {160.1f, true, true},   // 39.9 behind
        {240.0f, true, false},  // 40 ahead
        {160.0f, true, false},  // 40 behind
        {205.0f, false, true},  // eliminated ships are still targets
        {499.0f, true, false},  // no wrap-around across the start line
    };
    for (const auto& c : cases)
        addEnemy({0, 2, 0}, c.nearestTrackpoint).setEnabled(c.enabled);

    deploy(kThunderBomb, {10, 3, 0}, {1, 0, 0});
    ASSERT_TRUE(weapon->enabled());
    // The ship heads along +x, so behind it is a smaller x: 10 - 3 = 7. Height and z stay the
    // ship's.
    EXPECT_NEAR(weapon->bomb().position().x, 7.0f, kTolerance) << "three units behind the ship";
    EXPECT_NEAR(weapon->bomb().position().y, 3.0f, kTolerance);
    EXPECT_NEAR(weapon->bomb().position().z, 0.0f, kTolerance);

    const int32_t start = weapon->startFrame();
    // Stops at the last tick before the strike. The bomb's mesh shows through elapsed 39 and is
    // gone from 40 on.
    while (elapsed() < 80) {
        nextTick();
        EXPECT_EQ(weapon->bomb().enabled(), elapsed() < 40) << "elapsed " << elapsed();
        for (const Enemyship* enemy : enemies)
            ASSERT_FALSE(enemy->isHit()) << "nothing is hit before the flash ends; elapsed " << elapsed();
    }
    EXPECT_TRUE(weapon->enabled());
    // Elapsed 81 is the end step: the same update strikes the ships and switches the weapon off.
    // Fired at frame 500, it strikes at 581.
    nextTick();
    EXPECT_FALSE(weapon->enabled());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(enemies[i]->isHit(), cases[i].hit) << "ship at " << cases[i].nearestTrackpoint;
        if (cases[i].hit) {
            EXPECT_EQ(enemies[i]->hitFrame(), start + 81);
        }
    }
    // Three ships carry a hit, but the one at 205 was already out of the race, so two are counted.
    EXPECT_EQ(raceTally.shipsHit, 2) << "the race's tally leaves out the eliminated ship";
    EXPECT_EQ(hitsByWeapon(), (std::vector<int32_t>{0, 0, 0, 2, 0, 0, 0})) << "both hits are the bomb's";
    // One entry for each counted hit, so two ships struck in the same tick give that tick twice.
    EXPECT_EQ(raceTally.weapon(kThunderBomb).hitTicks, (std::vector<int32_t>{start + 81, start + 81}));
}

TEST_F(WeaponGLTest, ThunderFlashFadesInAndOutOverTheWholeWindow)
{
    scene->reshape({kWindowWidth, kWindowHeight});
    deploy(kThunderBomb, {10, 3, 0}, {1, 0, 0});
    // The lighting the race leaves on must not dim the flash.
    glEnable(GL_LIGHTING);
    const struct {
        int32_t elapsed;
        // The flash follows 255 * sin((elapsed - 40) * pi / 40) from elapsed 40 on: about 20 at
        // 41, the full 255 at 60 and about 180 at 70 on its way down.
        double expected;  // grey level on black
    } cases[] = {{30, 0}, {40, 0}, {41, 255 * std::sin(kPi / 40)}, {60, 255}, {70, 255 * std::sin(30 * kPi / 40)}};
    for (const auto& c : cases) {
        // Only the frame moves here, with no update in between, so render() has to work out the
        // brightness from the frame itself.
        frame = weapon->startFrame() + c.elapsed;
        glClearColor(0, 0, 0, 0);
        // Without clearing, the flash of the case before would still be in the buffer and add to
        // what is read back.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        weapon->render();
        // Two opposite corners and the middle, to show that the flash covers the window and is
        // equally bright across it.
        for (const auto& [x, y] : {std::pair{5, 5}, std::pair{kWindowWidth / 2, kWindowHeight / 2},
                                   std::pair{kWindowWidth - 5, kWindowHeight - 5}}) {
            GLubyte pixel[4];
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixel[channel], c.expected, 2.0) << "elapsed " << c.elapsed << " at " << x << "," << y;
        }
    }
    // render() has to hand the GL state back as it found it: blending off and lighting on.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "left on, as the rest of the scene leaves it";
    // Undoes the test's own glEnable above.
    glDisable(GL_LIGHTING);
}

// ------------------------------------------------------------ quake disruptor

TEST_F(WeaponGLTest, QuakeRunsThreePathPointsPerTickFromTwentyAhead)
{
    const struct {
        int points;
        // The update of the firing tick already takes a step, so the first point is 100 + 20 + 3 =
        // 123. On 130 points, 129 + 3 = 132 wraps to 2, and the next is 5.
        std::vector<int> expected;  // qdTrackpoint in the updates with elapsed 0, 1, ...
    } cases[] = {
        {500, {123, 126, 129}},
        {130, {123, 126, 129, 2, 5}},  // wraps past the last point
    };
    for (const auto& c : cases) {
        buildTrack(straightPath(c.points));
        ship->setCurrpoint(100);
        deploy(kQuakeDisruptor, {10, 3, 0}, {0, 0, 0});
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            // deploy() has already run the update for elapsed 0, so the first expected point is
            // checked without a tick.
            if (k > 0)
                nextTick();
            EXPECT_EQ(weapon->qdTrackpoint(), c.expected[k]) << c.points << " points, elapsed " << elapsed();
            EXPECT_EQ(qdEnabled, 1);
            // The published position is the track point itself with a fourth component of 1, so it
            // is compared without a tolerance.
            const Vector3D at = track->positionAtIndex(uint16_t(c.expected[k]));
            EXPECT_EQ(qdPosition[0], at.x);
            EXPECT_EQ(qdPosition[1], at.y);
            EXPECT_EQ(qdPosition[2], at.z);
            EXPECT_EQ(qdPosition[3], 1.0f);
        }
    }
}

TEST_F(WeaponGLTest, QuakeEndsAfterElapsed60AndHitsShipsItPasses)
{
    ship->setCurrpoint(100);
    Enemyship& early = addEnemy({0, 2, 0}, 127.0f);  // within 4 of points 123, 126 and 129
    Enemyship& late = addEnemy({0, 2, 0}, 305.5f);   // within 4 only of the last point, 303
    // The last point is 100 + 20 + 61 * 3 = 303, since elapsed 0 to 60 makes 61 steps. This ship
    // is 5 points past it, one more than the reach.
    Enemyship& beyond = addEnemy({0, 2, 0}, 308.0f);
    deploy(kQuakeDisruptor, {10, 3, 0}, {0, 0, 0});
    const int32_t start = weapon->startFrame();
    // Struck by the firing tick's own update: 127 is exactly 4 points from 123, and the limit
    // counts as in reach.
    EXPECT_TRUE(early.isHit());
    while (elapsed() < 60)
        nextTick();
    EXPECT_EQ(weapon->qdTrackpoint(), 303);
    EXPECT_EQ(qdEnabled, 1);
    // Elapsed 61 only ends the quake. One more step would take it to 306, within reach of the ship
    // at 308.
    nextTick();
    EXPECT_EQ(qdEnabled, 0);
    EXPECT_FALSE(weapon->enabled());
    EXPECT_EQ(weapon->qdTrackpoint(), 303) << "the end step does not move the quake";

    // Each strike overwrites the hit frame. Points 123, 126 and 129 reach this ship at elapsed 0,
    // 1 and 2; the next one, 132, is 5 away.
    EXPECT_EQ(early.hitFrame(), start + 2) << "hit again in every tick in range";
    EXPECT_TRUE(late.isHit());
    EXPECT_EQ(late.hitFrame(), start + 60);
    EXPECT_FALSE(beyond.isHit());
    EXPECT_EQ(raceTally.shipsHit, 2) << "a ship hit in three ticks counts once";
    EXPECT_EQ(hitsByWeapon(), (std::vector<int32_t>{0, 0, 0, 0, 2, 0, 0})) << "both hits are the quake's";
    // The tally keeps the first strike where hitFrame() keeps the latest: for the early ship,
    // start here against start + 2 above.
    EXPECT_EQ(raceTally.weapon(kQuakeDisruptor).hitTicks, (std::vector<int32_t>{start, start + 60}))
        << "each ship when it is first struck";
}

// ------------------------------------------------------------ speed-up

TEST_F(WeaponGLTest, SpeedupRisesToFullAfterOneSecondAndEndsAfterTwo)
{
    deploy(kSpeedup, {10, 3, 0}, {1, 0, 0});
    EXPECT_EQ(suEnabled, 1);
    EXPECT_EQ(suSpeedup, 0.0f);
    float last = 0.0f;
    while (elapsed() < 120) {
        nextTick();
        // Half a sine wave over 120 ticks: 0 at the start, about 0.707 at 30, 1 at 60 and back to
        // almost 0 at 120.
        EXPECT_NEAR(suSpeedup, std::sin(elapsed() * kPi / 120), 1e-6) << "elapsed " << elapsed();
        if (elapsed() == 60) {
            EXPECT_EQ(suSpeedup, 1.0f);
        }
        // Ends up holding the value of elapsed 120, to compare with what the end step leaves
        // behind.
        last = suSpeedup;
    }
    EXPECT_NEAR(last, 0.0f, 1e-6);
    EXPECT_EQ(suEnabled, 1);
    // Elapsed 121 is the end step: it clears the flag and switches the weapon off but does not
    // touch the strength.
    nextTick();
    EXPECT_EQ(suEnabled, 0);
    EXPECT_FALSE(weapon->enabled());
    EXPECT_EQ(suSpeedup, last) << "the strength keeps its last value";
}

// ------------------------------------------------------------ missile and plasma bolt

TEST_F(WeaponGLTest, MissileSkimsTheTrackTwoUnitsPerTickFasterThanTheShip)
{
    Enemyship& first = addEnemy({30.5f, 2, 0.5f}, 30.0f);
    Enemyship& second = addEnemy({60, 2, 0}, 60.0f);
    // Fired from a height of 7, so that the drop to 3 above the road can be seen.
    deploy(kMissile, {10, 7, 0}, {1.5f, 0, 0});
    EXPECT_TRUE(weapon->missile().enabled());
    EXPECT_EQ(weapon->missile().rotation().y, kFacingPlusX);
    // The ship's 1.5 plus the missile's own 2.
    EXPECT_NEAR(weapon->speed().x, 3.5f, kTolerance);
    EXPECT_EQ(weapon->speed().z, 0.0f);
    // The first update put the missile 3 above the road, then the node moved on.
    EXPECT_NEAR(weapon->missile().position().x, 10.0f, kTolerance);
    EXPECT_NEAR(weapon->missile().position().y, 3.0f, kTolerance);
    EXPECT_NEAR(weapon->position().x, 13.5f, kTolerance);

    // x at the start of each update: 13.5, 17, 20.5, 24, 27.5, 31 — within 1 of the first ship.
    int updates = 0;
    // The cap ends the loop even if the missile strikes nothing; the count below then fails.
    while (weapon->enabled() && updates < 100) {
        nextTick();
        ++updates;
    }
    // Five steps of 3.5 from 13.5 lead to 31, which the sixth update checks. The fifth, at 27.5,
    // was still 3 short of the ship.
    EXPECT_EQ(updates, 6);
    EXPECT_TRUE(first.isHit());
    EXPECT_FALSE(second.isHit());
    EXPECT_FALSE(weapon->missile().enabled());
    // The striking update still places the mesh before switching it off, so it stays at the point
    // of impact.
    EXPECT_NEAR(weapon->missile().position().x, 31.0f, kTolerance);
    EXPECT_EQ(raceTally.shipsHit, 1);
    EXPECT_EQ(hitsByWeapon(), (std::vector<int32_t>{0, 0, 1, 0, 0, 0, 0})) << "the hit is the missile's";
}

TEST_F(WeaponGLTest, MissileFromAStandingShipLeavesAlongItsHeading)
{
    // A speed of zero gives no direction, so the heading has to: the whole speed is then the
    // missile's own 2 units along +z.
    deploy(kMissile, {10, 3, 0}, {0, 0, 0}, 180.0f);  // facing +z
    EXPECT_NEAR(weapon->speed().x, 0.0f, kTolerance);
    EXPECT_NEAR(weapon->speed().y, 0.0f, kTolerance);
    EXPECT_NEAR(weapon->speed().z, 2.0f, kTolerance);
    EXPECT_TRUE(weapon->enabled());
}

TEST_F(WeaponGLTest, MissilePastTheEndOfTheRoadIsSwitchedOffWithoutEffect)
{
    // The road ends at x = 600: updates at 595 and 598.5 find it, 602 does not.
    Enemyship& beyond = addEnemy({602.5f, 2, 0}, 400.0f);
    deploy(kMissile, {595, 3, 0}, {1.5f, 0, 0});
    nextTick();
    EXPECT_TRUE(weapon->enabled());
    nextTick();
    EXPECT_FALSE(weapon->enabled());
    EXPECT_FALSE(weapon->missile().enabled());
    // At x = 602 the missile is within 1 of this ship, so only the end of the road keeps it from
    // striking.
    EXPECT_FALSE(beyond.isHit());
}

TEST_F(WeaponGLTest, PlasmaBoltEliminatesEveryShipItReachesInOneUpdate)
{
    Enemyship& left = addEnemy({30.5f, 2, 0.5f}, 30.0f);
    // At nearly the same x as the left ship but on the other side of the bolt's path: a bolt that
    // stopped at the first ship found would leave this one racing.
    Enemyship& right = addEnemy({30.8f, 2, -0.5f}, 30.0f);
    Enemyship& ahead = addEnemy({60, 2, 0}, 60.0f);
    deploy(kPlasmaBolt, {10, 3, 0}, {1.5f, 0, 0});
    EXPECT_TRUE(weapon->wps()->enabled());
    EXPECT_FALSE(weapon->missile().enabled());
    // Bounded by elapsed ticks so that a bolt that strikes nothing cannot keep the test running.
    while (weapon->enabled() && elapsed() < 100)
        nextTick();
    EXPECT_FALSE(left.enabled());
    EXPECT_FALSE(right.enabled());
    EXPECT_TRUE(ahead.enabled());
    EXPECT_FALSE(left.isHit()) << "eliminated, not spun";
    EXPECT_FALSE(weapon->wps()->enabled());
    EXPECT_EQ(tmpMsg->text, "Eliminated Enemy!");
    EXPECT_EQ(raceTally.shipsEliminated, 2);
    EXPECT_EQ(raceTally.shipsHit, 0);
    EXPECT_EQ(hitsByWeapon(), (std::vector<int32_t>{0, 0, 0, 0, 0, 2, 0})) << "the eliminations are the bolt's";

    // A second bolt through the same wreck takes nobody else out of the race.
    deploy(kPlasmaBolt, {10, 3, 0}, {1.5f, 0, 0});
    while (weapon->enabled() && elapsed() < 100)
        nextTick();
    EXPECT_FALSE(left.enabled());
    // Both wrecks are already out of the race. Counting them again would make this 4.
    EXPECT_EQ(raceTally.shipsEliminated, 2);
    EXPECT_EQ(raceTally.weapon(kPlasmaBolt).hits, 2);
}

TEST_F(WeaponGLTest, PlasmaBoltWithoutItsSparksStillEliminates)
{
    // The sprite is looked for when a weapon is built, so the file must be gone before the second
    // one is made. Resetting first keeps the old weapon's node from staying in the scene beside
    // the new one.
    weapon.reset();
    std::filesystem::remove(resources.path() / "plasma_sprite.png");
    weapon = std::make_unique<Weapon>();
    weapon->setEnabled(false);
    EXPECT_EQ(weapon->wps(), nullptr);
    Enemyship& target = addEnemy({30.5f, 2, 0.5f}, 30.0f);
    deploy(kPlasmaBolt, {10, 3, 0}, {1.5f, 0, 0});
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Drawn once in flight, because render() too has to manage without a particle system.
    weapon->render();
    while (weapon->enabled() && elapsed() < 100)
        nextTick();
    EXPECT_FALSE(target.enabled());
    EXPECT_EQ(tmpMsg->text, "Eliminated Enemy!");
}

TEST_F(WeaponGLTest, PlasmaBoltIsVisibleInFlight)
{
    scene->reshape({kWindowWidth, kWindowHeight});
    Camera& camera = *scene->camera();
    camera.setRelativeModeTarget(nullptr);
    // With no rotation the camera looks along -z, so from z = 12 it has the bolt at z = 0 in front
    // of it.
    camera.setPosition({10, 5, 12});
    camera.setRotation({0, 0, 0});
    deploy(kPlasmaBolt, {10, 3, 0}, {0, 0, -1.5f}, 0.0f);  // flying away from the camera
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // Applied after the identity and before render(), so that the bolt is drawn as seen from this
    // camera.
    camera.applyCameraTransformation();
    weapon->render();
    std::vector<GLubyte> pixels(std::size_t(kWindowWidth) * kWindowHeight * 4);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Counts the pixels whose red byte, the first of each four, is above 100.
    int lit = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        lit += pixels[i] > 100 ? 1 : 0;
    EXPECT_GT(lit, 50) << "the bolt's sparks are drawn";
    // A quarter of the window is 76800 pixels.
    EXPECT_LT(lit, kWindowWidth * kWindowHeight / 4) << "as a bolt, not over the whole window";
}

// ------------------------------------------------------------ one deployment at a time

TEST_F(WeaponGLTest, ANewPowerupEndsTheOneStillRunningWithAllItShows)
{
    const struct {
        WeaponType first;
        int32_t ticksRunning;  // before the second is fired
        WeaponType second;
    } cases[] = {
        {kMissile, 5, kThunderBomb},  {kThunderBomb, 10, kMissile}, {kQuakeDisruptor, 10, kMissile},
        {kSpeedup, 60, kPlasmaBolt},  {kPlasmaBolt, 5, kQuakeDisruptor}, {kSpeedup, 60, kSpeedup},
        {kMissile, 5, kMissile},
    };
    // No enemies are placed, so neither a missile nor a bolt can end early by striking one.
    for (const auto& c : cases) {
        deploy(c.first, {10, 3, 0}, {1.5f, 0, 0});
        for (int32_t t = 0; t < c.ticksRunning; ++t)
            nextTick();
        // If the first had already run out, the case would not test an interruption at all.
        ASSERT_TRUE(weapon->enabled()) << "type " << c.first << " still running";
        // Fired in the tick after the first one's last update. The default start frame of 500
        // would turn the clock back.
        deploy(c.second, {50, 3, 0}, {1.5f, 0, 0}, kFacingPlusX, frame + 1);
        // Five ticks lie within the run of each second weapon, so its own sign must be on and the
        // other four off.
        for (int t = 0; t < 5; ++t)
            nextTick();
        const std::string what = "type " + std::to_string(c.first) + " then " + std::to_string(c.second);
        EXPECT_EQ(weapon->missile().enabled(), c.second == kMissile) << what;
        EXPECT_EQ(weapon->bomb().enabled(), c.second == kThunderBomb) << what;
        EXPECT_EQ(weapon->wps()->enabled(), c.second == kPlasmaBolt) << what;
        EXPECT_EQ(qdEnabled, c.second == kQuakeDisruptor ? 1 : 0) << what;
        EXPECT_EQ(suEnabled, c.second == kSpeedup ? 1 : 0) << what;
        // Let the second run out before the next case.
        for (int t = 0; t < 200 && weapon->enabled(); ++t)
            nextTick();
        // Leaves the weapon and the missile's mesh off for the next case, whether the loop above
        // ended by itself or at its 200 ticks.
        weapon->setEnabled(false);
        weapon->missile().setEnabled(false);
    }
}

// ------------------------------------------------------------ rockets and mines

TEST_F(WeaponGLTest, RocketsAndMinesOnlyEnableTheNode)
{
    for (WeaponType type : {kRockets, kMines}) {
        deploy(type, {10, 3, 0}, {0, 0, 0});
        // Longer than the timelines of the bomb, the quake and the speed-up, which end after 81,
        // 61 and 121 ticks, so an end step like theirs would have shown by now.
        for (int t = 0; t < 200; ++t)
            nextTick();
        EXPECT_TRUE(weapon->enabled()) << "type " << type;
        EXPECT_FALSE(weapon->bomb().enabled());
        EXPECT_FALSE(weapon->missile().enabled());
        EXPECT_FALSE(weapon->wps()->enabled());
        EXPECT_EQ(qdEnabled, 0);
        EXPECT_EQ(suEnabled, 0);
        // Neither moved nor given a speed, unlike the missile, which adds its own even to a
        // standing ship.
        EXPECT_EQ(weapon->position().x, 10.0f);
        EXPECT_EQ(weapon->speed().x, 0.0f);
    }
}

}  // namespace
