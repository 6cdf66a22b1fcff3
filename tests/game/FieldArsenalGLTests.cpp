// Hard's computer ships with power-ups on a small race made in code: which
// boxes they take, when they fire at the ship ahead, and what their weapons
// do to the player, to the other computer ships and never to the firer.
#include "effects/QuakeRipple.h"
#include "game/FieldArsenal.h"
#include "game/FieldFireDecision.h"
#include "game/FieldWeapon.h"
#include "game/Weapon.h"
#include "game/WeaponTable.h"
#include "math/RaceRandom.h"
#include "support/RaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Builds a straight track of 1000 points, places ships and boxes on it by path point, and ticks a
// FieldArsenal to see what it takes, fires and hits. The fire decision is also called directly,
// with no arsenal, so its thresholds are checked apart from the weapons' flight. A test adds its
// ships first, then calls arm(), then hands out a power-up with give() or lets a ship take a box,
// and then ticks. Index 0 in the arsenal is the first ship added, which is why the firer is
// created before the others. The fixture's frame counter, bonus box list, random source and
// tallies are shared by the ships, the arsenal and the checks.
constexpr float kFacingPlusX = -90.0f;
constexpr int32_t kFirstRacingFrame = 181;
constexpr Vector3D kAlongX = {1, 0, 0};

// Holds what the arsenal works on, as the arsenal is built from a reference to the pattern weapon
// and the race's box list has only raw pointers. SetUp and TearDown must stay repeatable, because
// one test calls them again for each of its cases.
class FieldArsenalGLTest : public RaceFixture {
protected:
    void SetUp() override
    {
        RaceFixture::SetUp();
        // A unit cube around its origin, so a box placed at z 0.5 spans z 0 to 1. It has to be
        // written before addBonusBox() loads "bonus".
        resources.write("bonus.octree", buildOctree(MeshShapes::box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})));
        buildTrack(straightPath(1000));
    }
    void TearDown() override
    {
        // The arsenal goes before the pattern weapon it was built on, and the fixture's own
        // teardown comes last.
        arsenal.reset();
        pattern.reset();
        boxes.clear();
        RaceFixture::TearDown();
    }
    // A computer ship on the straight at path point `point`, facing +x.
    Enemyship& shipAt(float point)
    {
        // On this track the path point doubles as the x coordinate, so the gap between two ships
        // in points is also their distance in units.
        Enemyship& enemy = addEnemy({point, 3, 0}, point);
        enemy.setRotation({0, kFacingPlusX, 0});
        return enemy;
    }
    // The player's ship on the straight at path point `point`.
    Playership& playerAt(int32_t point)
    {
        Playership& driven = buildShip({float(point), 3, 0});
        driven.setCurrpoint(point);
        driven.setRound(1);
        return driven;
    }
    // The arsenal of the ships added so far, racing.
    FieldArsenal& arm()
    {
        // Stands for the player's own weapon. It starts disabled, so the player has nothing
        // running unless a test switches it on.
        pattern = std::make_unique<Weapon>();
        pattern->setEnabled(false);
        arsenal = std::make_unique<FieldArsenal>(*pattern);
        frame = kFirstRacingFrame;
        return *arsenal;
    }
    Octree& addBonusBox(Vector3D position)
    {
        // Each box is allocated on its own, so the raw pointer in the race's list and the returned
        // reference stay valid when the vector grows.
        boxes.push_back(std::make_unique<Octree>("bonus"));
        boxes.back()->setPosition(position);
        bonusboxen.push_back(boxes.back().get());
        return *boxes.back();
    }
    // The arsenal's ticks until `done` holds or `limit` ticks have passed.
    template <typename Done>
    void runUntil(Done done, int32_t limit)
    {
        // The condition is tested before each tick, so nothing runs if it already holds. Reaching
        // the limit ends the loop silently, so callers must check the outcome themselves.
        for (int32_t t = 0; t < limit && !done(); ++t)
            tick(*arsenal);
    }

    std::unique_ptr<Weapon> pattern;
    std::unique_ptr<FieldArsenal> arsenal;
    std::vector<std::unique_ptr<Octree>> boxes;
};

// ------------------------------------------------------------ taking

TEST_F(FieldArsenalGLTest, AShipTakesTheBoxesItTouchesAndThenHoldsItsPowerupUntilItFires)
{
    shipAt(50);
    Enemyship& eliminated = shipAt(300);
    eliminated.setEnabled(false);
    Octree& touched = addBonusBox({50, 3, 0.5f});
    Octree& alsoTouched = addBonusBox({50.5f, 3, -0.5f});
    Octree& aside = addBonusBox({50, 3, 3});
    Octree& underTheEliminated = addBonusBox({300, 3, 0});
    arm();

    // Replaces the racing frame set by arm(), so the first tick still falls in the countdown and
    // the next one is already past it.
    frame = Playership::kCountdownTicks - 1;
    tick(*arsenal);
    EXPECT_TRUE(touched.enabled()) << "nothing is taken during the countdown";

    // A copy taken before the tick replays the draws without disturbing the race's own. Two boxes
    // are touched, so the first draw is thrown away and the second is the power-up held; equal
    // states afterwards show that exactly two draws were made.
    RaceRandom expected = raceRandom;
    expected.intBetween(WeaponTable::firstFromBonusBox(), WeaponTable::lastFromBonusBox());
    const WeaponType lastDraw =
        WeaponType(expected.intBetween(WeaponTable::firstFromBonusBox(), WeaponTable::lastFromBonusBox()));
    tick(*arsenal);
    EXPECT_FALSE(touched.enabled());
    EXPECT_FALSE(alsoTouched.enabled()) << "every box touched in the tick, as the player's ship takes them";
    EXPECT_TRUE(aside.enabled()) << "a box beside the ship";
    EXPECT_TRUE(underTheEliminated.enabled()) << "a ship out of the race takes nothing";
    ASSERT_TRUE(arsenal->holds(0));
    EXPECT_EQ(arsenal->held(0), lastDraw) << "the race's own draws, the last one kept";
    EXPECT_EQ(raceRandom.state(), expected.state());
    EXPECT_EQ(arsenal->tally().taken, 2);
    EXPECT_EQ(raceTally.powerupsTaken, 0) << "the player's tally is the player's";

    // Placed right on the ship, so only the power-up already held can keep it from being taken.
    Octree& next = addBonusBox({50, 3, 0});
    tick(*arsenal);
    EXPECT_TRUE(next.enabled()) << "one power-up held at a time";
}

// ------------------------------------------------------------ deciding

TEST_F(FieldArsenalGLTest, TheShipAheadIsTheNearestRacingShipAheadThePlayerIncluded)
{
    Enemyship& firer = shipAt(100);
    shipAt(90);                     // behind
    shipAt(130).setEnabled(false);  // out of the race
    shipAt(160);
    playerAt(140);
    std::optional<FieldFireDecision::Target> ahead = FieldFireDecision::shipAhead(firer, ship, enemies);
    ASSERT_TRUE(ahead.has_value());
    EXPECT_TRUE(ahead->isPlayer);
    EXPECT_EQ(ahead->pointsAhead, 40);

    // Only the path point moves; the player's position stays at x 140. The answer changes to the
    // ship at 160, so the order ahead is judged by path points.
    ship->setCurrpoint(170);
    ahead = FieldFireDecision::shipAhead(firer, ship, enemies);
    ASSERT_TRUE(ahead.has_value());
    EXPECT_FALSE(ahead->isPlayer);
    EXPECT_EQ(ahead->pointsAhead, 60);

    // On 1000 points the gap wraps: 5 points to the start line plus 90 beyond it make 95. The ship
    // at 100 would be 105 ahead.
    Enemyship& leader = shipAt(995);
    ahead = FieldFireDecision::shipAhead(leader, ship, enemies);
    ASSERT_TRUE(ahead.has_value()) << "ahead across the start line";
    EXPECT_EQ(ahead->pointsAhead, 95) << "the ship at 90, a lap on";
}

TEST_F(FieldArsenalGLTest, EachPowerupIsFiredOnlyWhenItWouldTellOnTheShipAhead)
{
    Enemyship& firer = shipAt(100);
    // The firer stands at point 100 and z 0, so each target's z is its offset from the line of
    // fire. An offset of 0.5 passes for the missile and 2.0 does not, while the bomb and the quake
    // go by points ahead and accept an offset of 5. Rockets are refused even with a ship lined up.
    const struct {
        const char* name;
        WeaponType type;
        std::optional<FieldFireDecision::Target> ahead;
        bool fires;
    } cases[] = {
        {"missile lined up", kMissile, FieldFireDecision::Target{{130, 3, 0.5f}, 30, true}, true},
        {"missile beside the line", kMissile, FieldFireDecision::Target{{130, 3, 2.0f}, 30, true}, false},
        {"missile out of range", kMissile, FieldFireDecision::Target{{190, 3, 0}, 90, true}, false},
        {"missile at nobody", kMissile, std::nullopt, false},
        {"bolt lined up", kPlasmaBolt, FieldFireDecision::Target{{150, 3, 0}, 50, false}, true},
        {"bomb near", kThunderBomb, FieldFireDecision::Target{{120, 3, 5}, 20, true}, true},
        {"bomb far", kThunderBomb, FieldFireDecision::Target{{130, 3, 5}, 30, true}, false},
        {"quake in its stretch", kQuakeDisruptor, FieldFireDecision::Target{{160, 3, 5}, 60, false}, true},
        {"quake too near", kQuakeDisruptor, FieldFireDecision::Target{{110, 3, 5}, 10, false}, false},
        {"quake too far", kQuakeDisruptor, FieldFireDecision::Target{{220, 3, 5}, 120, false}, false},
        {"speed-up on a clear straight", kSpeedup, FieldFireDecision::Target{{140, 3, 5}, 40, true}, true},
        {"speed-up on a straight alone", kSpeedup, std::nullopt, true},
        {"speed-up behind a ship", kSpeedup, FieldFireDecision::Target{{110, 3, 5}, 10, true}, false},
        {"rockets", kRockets, FieldFireDecision::Target{{130, 3, 0}, 30, true}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldFireDecision::fires(c.type, firer, kAlongX, c.ahead), c.fires) << c.name;
}

TEST_F(FieldArsenalGLTest, TheSpeedupWaitsForAStraight)
{
    // Replaces the straight from SetUp. 60 of 400 points are 60 / 400 * 360 = 54 degrees. With
    // nobody ahead the speed-up does fire on a straight, so only the bend can refuse it here.
    buildTrack(ring(400, 60.0));  // every racing line turns 54 degrees over the next 60 points
    Enemyship& firer = addEnemy({60, 3, 0}, 0);
    EXPECT_FALSE(FieldFireDecision::fires(kSpeedup, firer, kAlongX, std::nullopt));
}

// ------------------------------------------------------------ firing

TEST_F(FieldArsenalGLTest, AShotAtTheShipAheadHitsItAsThePlayersWouldAndNeverItsFirer)
{
    const struct {
        const char* name;
        WeaponType type;
        bool atThePlayer;
        bool spins;       // the target is set spinning
        bool eliminated;  // the target leaves the race
    } cases[] = {
        {"missile at the player", kMissile, true, true, false},
        {"bolt at the player", kPlasmaBolt, true, true, false},
        {"missile at a computer ship", kMissile, false, true, false},
        {"bolt at a computer ship", kPlasmaBolt, false, false, true},
    };
    for (const auto& c : cases) {
        // Every case needs a fresh race, since hits, tallies and ships would carry over. The
        // framework has already run SetUp once and runs TearDown after the last case, so the pair
        // goes in this order.
        TearDown();
        SetUp();
        Enemyship& firer = shipAt(10);
        Enemyship& behind = shipAt(9);
        // In the computer ship cases the player is parked at 900, far beyond the target at 40, so
        // the target is the nearest ship ahead.
        playerAt(c.atThePlayer ? 40 : 900);
        Enemyship* target = c.atThePlayer ? nullptr : &shipAt(40);
        arm();
        arsenal->give(0, c.type);
        tick(*arsenal);
        ASSERT_EQ(arsenal->tally().fired, 1) << c.name;
        const FieldWeapon& shot = arsenal->weapon(0);
        EXPECT_TRUE(shot.running()) << c.name;
        EXPECT_FALSE(arsenal->holds(0)) << c.name;
        EXPECT_NEAR(shot.shotSpeed().x, 2.0f, 1e-5) << "a standing ship's shot leaves at 2 units per tick";

        // A bolt takes a computer ship out without spinning it, so being disabled counts as a hit
        // too. The player cases never reach the null target.
        const auto targetHit = [&] { return c.atThePlayer ? ship->isHit() : target->isHit() || !target->enabled(); };
        runUntil(targetHit, 40);
        EXPECT_FALSE(shot.running()) << c.name << ": the shot ends at its hit";
        // After 28 units the shot is still 2 short, outside its reach of 1; the next step closes
        // the 30.
        EXPECT_EQ(frame - shot.startFrame(), 15) << c.name << ": 30 units at 2 per tick, within reach of 1";
        if (c.atThePlayer) {
            EXPECT_EQ(ship->isHit(), c.spins) << c.name;
            EXPECT_EQ(arsenal->tally().playerHits, 1) << c.name;
        } else {
            EXPECT_EQ(target->isHit(), c.spins) << c.name;
            EXPECT_EQ(!target->enabled(), c.eliminated) << c.name;
            EXPECT_EQ(arsenal->tally().shipsHit + arsenal->tally().shipsEliminated, 1) << c.name;
        }
        EXPECT_FALSE(firer.isHit()) << c.name << ": the shot starts on its firer and leaves it alone";
        EXPECT_TRUE(firer.enabled()) << c.name;
        EXPECT_FALSE(behind.isHit()) << c.name;
        EXPECT_EQ(raceTally.shipsHit + raceTally.shipsEliminated, 0) << c.name << ": none of it is the player's";
    }
}

TEST_F(FieldArsenalGLTest, TheThunderBombHitsEveryShipWithinItsRangeOfTheFirerButTheFirer)
{
    // The ship at 70 is 30 points away and gets hit, although the bomb is not dropped for a ship
    // 30 ahead: its effect reaches further than the distance at which it is fired. The ship at
    // 150, 50 away, is spared.
    Enemyship& firer = shipAt(100);
    Enemyship& near = shipAt(70);
    Enemyship& far = shipAt(150);
    playerAt(120);
    arm();
    arsenal->give(0, kThunderBomb);
    tick(*arsenal);
    ASSERT_EQ(arsenal->tally().fired, 1) << "the player 20 points ahead is within the bomb's reach";
    const int32_t dropped = arsenal->weapon(0).startFrame();
    runUntil([&] { return !arsenal->weapon(0).running(); }, 100);
    EXPECT_EQ(frame - dropped, Weapon::kBombHitAfter + 1) << "as the player's bomb";
    EXPECT_TRUE(ship->isHit());
    EXPECT_TRUE(near.isHit());
    EXPECT_FALSE(far.isHit());
    EXPECT_FALSE(firer.isHit());
    EXPECT_EQ(arsenal->tally().playerHits, 1);
    EXPECT_EQ(arsenal->tally().shipsHit, 1);
}

TEST_F(FieldArsenalGLTest, TheQuakeRunsAheadOfItsFirerAndShowsUnlessThePlayersRuns)
{
    Enemyship& firer = shipAt(100);
    playerAt(160);
    arm();
    arsenal->give(0, kQuakeDisruptor);
    tick(*arsenal);
    ASSERT_EQ(arsenal->tally().fired, 1) << "the player 60 points ahead is in the quake's stretch";
    EXPECT_EQ(arsenal->weapon(0).quakeTrackpoint(), 123) << "20 ahead of the firer, 3 on in its first update";
    EXPECT_EQ(qdEnabled, 1);
    EXPECT_FLOAT_EQ(qdPosition[0], 123.0f) << "the ripple where the quake is";

    // Makes the player's quake count as running. The -1 written to the ripple's position is a
    // marker that survives the tick only if the arsenal leaves the ripple alone.
    pattern->setType(kQuakeDisruptor);
    pattern->setEnabled(true);
    qdPosition[0] = -1.0f;
    tick(*arsenal);
    EXPECT_FLOAT_EQ(qdPosition[0], -1.0f) << "the player's own quake keeps the ripple";
    // Must be switched off again, or the ripple would stay with the player's quake and the check
    // that it ends with the arsenal's would not hold.
    pattern->setEnabled(false);

    runUntil([&] { return ship->isHit(); }, 60);
    EXPECT_TRUE(ship->isHit());
    EXPECT_LE(std::abs(arsenal->weapon(0).quakeTrackpoint() - 160), Weapon::kQuakeRange);
    runUntil([&] { return !arsenal->weapon(0).running(); }, 60);
    EXPECT_EQ(qdEnabled, 0) << "the ripple goes with the last quake";
    EXPECT_FALSE(firer.isHit());
}

TEST_F(FieldArsenalGLTest, TheSpeedupRaisesTheFirersPaceForTwoSeconds)
{
    Enemyship& firer = shipAt(100);
    arm();
    arsenal->give(0, kSpeedup);
    tick(*arsenal);
    ASSERT_EQ(arsenal->tally().fired, 1);
    // Stops halfway through the effect, where the boost has reached its peak.
    runUntil([&] { return frame - arsenal->weapon(0).startFrame() == Weapon::kSpeedupTicks / 2; }, 200);
    EXPECT_NEAR(firer.paceBoost(), 1.0f + FieldWeapon::kSpeedupPaceGain, 1e-4) << "full after one second";

    // The boost scales the ship's whole advance of a tick.
    const float from = firer.nearestTrackpoint();
    // Copied before either ship moves, so both start from the same point and state and differ only
    // in the boost.
    Enemyship unboosted(firer);
    unboosted.setPaceBoost(1.0f);
    tick(firer);
    // Ticking the firer moved the frame on; stepping back lets the copy advance in the same frame,
    // so the two distances can be compared.
    --frame;
    tick(unboosted);
    EXPECT_NEAR(firer.nearestTrackpoint() - from, (unboosted.nearestTrackpoint() - from) * firer.paceBoost(), 1e-3);

    runUntil([&] { return !arsenal->weapon(0).running(); }, 200);
    // The frame also went on once above without a tick of the arsenal, so the length is counted in
    // frames since the start and not in arsenal ticks.
    EXPECT_EQ(frame - arsenal->weapon(0).startFrame(), Weapon::kSpeedupTicks + 1);
    EXPECT_EQ(firer.paceBoost(), 1.0f) << "back to its pace";
}

}  // namespace
