// Computer ships driving their enemy paths on a track made in code: steps on
// straights and in curves, the bank, wrapping into the next round, hits.
#include "engine/EngineGlobals.h"
#include "engine/SceneNode.h"
#include "game/Enemyship.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Track.h"
#include "octree/OctreeBuilder.h"
#include "support/PathFileWriter.h"
#include "support/TempResourceDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kTolerance = 1e-4f;
// The per-track slowdown as the race rules give it, kept apart from the
// class's own table so that a wrong table entry shows.
constexpr double kExpectedTrackSpeed[3] = {0.145, 0.17, 0.18};

// A triangle as the ship model: the update never looks at its shape.
TriangleMesh shipMesh()
{
    TriangleMesh mesh;
    mesh.vertices = {{{-0.5f, 0, 1}, {0, 1, 0}, {0, 0}}, {{0.5f, 0, 1}, {0, 1, 0}, {0, 0}},
                     {{0, 0, -1}, {0, 1, 0}, {0, 0}}};
    mesh.faces = {{0, 1, 2}};
    return mesh;
}

// n usable points one unit apart along +x from the origin, plus the file's last record.
std::vector<Vector3D> straightAlongX(int n)
{
    std::vector<Vector3D> records;
    for (int k = 0; k <= n; ++k)
        records.push_back({float(k), 0, 0});
    return records;
}

// n usable points one unit apart, along −z up to point `corner` and from
// there on along the heading turned by `turnDegrees` (positive: to the left,
// towards −x).
std::vector<Vector3D> cornerPath(int n, int corner, double turnDegrees)
{
    const double turn = turnDegrees * kPi / 180.0;
    std::vector<Vector3D> records;
    for (int k = 0; k <= n; ++k) {
        if (k <= corner) {
            records.push_back({0, 0, float(-k)});
        } else {
            const double d = k - corner;
            records.push_back({float(-d * std::sin(turn)), 0, float(-corner - d * std::cos(turn))});
        }
    }
    return records;
}

// n usable points on a circle of radius `radius` turning left from point 0
// (heading −z there); the last record repeats point 0.
std::vector<Vector3D> leftRing(int n, double radius)
{
    std::vector<Vector3D> records;
    for (int k = 0; k <= n; ++k) {
        const double phi = 2 * kPi * k / n;
        records.push_back({float(radius * std::cos(phi) - radius), 0, float(-radius * std::sin(phi))});
    }
    return records;
}

// 1 + s: the index gained by one tick, for a turn of `curveDegrees` (capped at 4) on track `track`.
double fullAdvance(double curveDegrees, int track)
{
    return 1.0 - std::log10(std::min(std::fabs(curveDegrees), 4.0) + 0.2) - kExpectedTrackSpeed[track];
}

// The whole progress: laps and index in one number that only ever grows.
double progress(const Enemyship& ship, int n)
{
    return double(ship.round()) * n + double(ship.nearestTrackpoint());
}

class EnemyshipGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources.write("drone.octree", buildOctree(shipMesh()));
        frame = 1;
        trackNum = 0;
    }
    void TearDown() override
    {
        currentTrack = nullptr;
        frame = 0;
        trackNum = 0;
    }

    // Builds the current track: every enemy path from `records(slot)`.
    void raceOn(const std::function<std::vector<Vector3D>(int)>& records)
    {
        resources.write("loop.octree", buildOctree(shipMesh()));
        resources.write("loop.path", pathBytes(records(0)));
        for (int slot = 0; slot < Track::kEnemyPaths; ++slot)
            resources.write("loop.path" + std::to_string(slot), pathBytes(records(slot)));
        track = std::make_unique<Track>("loop");
        currentTrack = track.get();
    }
    void raceOn(const std::vector<Vector3D>& records)
    {
        raceOn([&](int) { return records; });
    }
    // A ship in slot 0 at `index`.
    std::unique_ptr<Enemyship> shipAt(float index, int16_t round = 0)
    {
        auto ship = std::make_unique<Enemyship>("drone");
        ship->setEnemyIndex(0);
        ship->setRound(round);
        ship->setNearestTrackpoint(index);
        return ship;
    }
    // Runs one update tick of `ship` at the next frame; returns the index gained.
    float tick(Enemyship& ship)
    {
        const float before = ship.nearestTrackpoint();
        ++frame;
        ship.update();
        return ship.nearestTrackpoint() - before;
    }
    void expectPlacedOnItsPath(const Enemyship& ship, const std::string& what) const
    {
        const Vector3D expected =
            track->interpolatedPositionAtIndexpositionAtIndex(ship.nearestTrackpoint(), uint16_t(ship.enemyIndex()));
        EXPECT_NEAR(ship.position().x, expected.x, kTolerance) << what;
        EXPECT_NEAR(ship.position().y, expected.y, kTolerance) << what;
        EXPECT_NEAR(ship.position().z, expected.z, kTolerance) << what;
    }

    TempResourceDirectory resources;
    std::unique_ptr<Track> track;
};

// ------------------------------------------------------------ steps

TEST_F(EnemyshipGLTest, StepsOnAStraightByTheTrackSpeed)
{
    raceOn(straightAlongX(200));
    const struct {
        int32_t trackNum;
        double roughAdvance;  // the figure the race rules quote
    } cases[] = {{0, 1.554}, {1, 1.529}, {2, 1.519}};
    for (const auto& c : cases) {
        trackNum = c.trackNum;
        auto ship = shipAt(10.0f);
        const float gained = tick(*ship);
        EXPECT_NEAR(gained, fullAdvance(0, c.trackNum), kTolerance) << "track " << c.trackNum;
        EXPECT_NEAR(gained, c.roughAdvance, 1e-3) << "track " << c.trackNum;
        EXPECT_EQ(ship->round(), 0);
        EXPECT_FLOAT_EQ(ship->rotation().z, 0.0f) << "no bank on a straight";
        EXPECT_NEAR(ship->rotation().y, -90.0f, kTolerance) << "facing along +x";
        expectPlacedOnItsPath(*ship, "track " + std::to_string(c.trackNum));
        EXPECT_NEAR(ship->position().x, ship->nearestTrackpoint(), kTolerance);
        EXPECT_NEAR(ship->position().y, 2.0f, kTolerance) << "lifted above the path";
    }
}

TEST_F(EnemyshipGLTest, SlowsInCurvesAndBanksIntoThem)
{
    constexpr int kCorner = 20;
    const struct {
        double turnDegrees;   // positive: a left turn
        double stepCurve;     // the turn the step is computed from, capped at 4
        float expectedBank;   // 10 × the signed, uncapped turn
    } cases[] = {
        {3, 3, 30},         // a gentle left curve
        {-3, 3, -30},       // its mirror to the right
        {1.5, 1.5, 15},
        {90, 4, 900},       // a sharp left corner: the slowest step
        {-90, 4, -900},     // a sharp right corner
        {120, 4, 1200},
    };
    for (int32_t trackIndex = 0; trackIndex < 3; ++trackIndex) {
        trackNum = trackIndex;
        for (const auto& c : cases) {
            raceOn(cornerPath(60, kCorner, c.turnDegrees));
            // One tick moves the index to the corner point's segment.
            auto ship = shipAt(kCorner - 0.5f);
            const float gained = tick(*ship);
            const std::string what = "turn " + std::to_string(c.turnDegrees) + " on track " + std::to_string(trackIndex);
            EXPECT_NEAR(gained, fullAdvance(c.stepCurve, trackIndex), kTolerance) << what;
            EXPECT_NEAR(ship->rotation().z, c.expectedBank, 0.05f) << what;
            expectPlacedOnItsPath(*ship, what);
        }
    }
}

TEST_F(EnemyshipGLTest, SharpestStepMatchesTheQuotedFigure)
{
    raceOn(cornerPath(60, 20, 90));
    auto ship = shipAt(19.5f);
    EXPECT_NEAR(tick(*ship), 0.23, 0.01) << "about 0.23 indices per tick in a sharp curve of track 1";
}

// ------------------------------------------------------------ rounds

TEST_F(EnemyshipGLTest, WrapsPastTheLastPointIntoTheNextRound)
{
    constexpr int n = 40;
    raceOn(straightAlongX(n));
    auto ship = shipAt(n - 2.3f, 3);
    tick(*ship);

    // n − 2.3 + 1 + s passes n − 1, so n is taken off and a round added.
    const double expected = n - 2.3 + fullAdvance(0, 0) - n;
    EXPECT_NEAR(ship->nearestTrackpoint(), expected, kTolerance);
    EXPECT_LT(ship->nearestTrackpoint(), 0.0f);
    EXPECT_GT(ship->nearestTrackpoint(), -1.0f);
    EXPECT_EQ(ship->round(), 4);
    // Behind point 0 on the line from point 1 through point 0.
    EXPECT_NEAR(ship->position().x, expected, kTolerance);
    EXPECT_NEAR(ship->position().y, 2.0f, kTolerance);
    EXPECT_NEAR(ship->position().z, 0.0f, kTolerance);
    EXPECT_NEAR(ship->rotation().y, -90.0f, kTolerance) << "looking ahead towards point 0";
}

TEST_F(EnemyshipGLTest, StartOfTheFirstSegmentCountsAsAStraight)
{
    // On a ring every point turns; just past the wrap the index lies in
    // (−1, 0), where the current and next points coincide.
    constexpr int n = 120;
    raceOn(leftRing(n, 20));
    auto ship = shipAt(n - 1.3f, 1);
    tick(*ship);
    EXPECT_EQ(ship->round(), 2);
    // n − 1.3 + 1 wraps to −0.3 before the curve is measured; then the straight step.
    EXPECT_NEAR(ship->nearestTrackpoint(), -1.3 + fullAdvance(0, 0), kTolerance);
    EXPECT_FLOAT_EQ(ship->rotation().z, 0.0f);
}

TEST_F(EnemyshipGLTest, MeasuresCurveAndLooksAheadAcrossTheStartLine)
{
    // A ring turning 3 degrees at every point, whose file's last record lies
    // far away: reading it instead of point 0 would bend every figure below.
    constexpr int n = 120;
    std::vector<Vector3D> ring = leftRing(n, 20);
    ring.back() = {500, 500, 500};
    raceOn(ring);
    const double curve = fullAdvance(3, 0), straight = fullAdvance(0, 0);
    const struct {
        float start;
        double expected;       // index after the tick
        int roundsGained;
        float bank;
        double lookAhead;      // index the ship faces
        const char* what;
    } cases[] = {
        {n - 2.5f, n - 2.5 + curve, 0, 30, n - 1.5 + curve, "curve at point n−2, looking ahead within the lap"},
        {n - 2.0f, n - 2.0 + curve, 0, 30, n - 1.0 + curve - n, "curve at point n−1, whose next is point 0"},
        {n - 1.9f, n - 1.9 + straight - n, 1, 0, n - 0.9 + straight - n, "wrapped into (−1, 0): straight"},
        {n - 1.5f, n - 1.5 + straight - n, 1, 0, n - 0.5 + straight - n, "wrapped to −0.5: straight"},
        {-0.5f, -0.5 + curve, 0, 30, 0.5 + curve, "curve at point 0, whose previous is point n−1"},
    };
    for (const auto& c : cases) {
        auto ship = shipAt(c.start, 2);
        tick(*ship);
        EXPECT_NEAR(ship->nearestTrackpoint(), c.expected, kTolerance) << c.what;
        EXPECT_EQ(ship->round(), 2 + c.roundsGained) << c.what;
        EXPECT_NEAR(ship->rotation().z, c.bank, 0.05f) << c.what;
        expectPlacedOnItsPath(*ship, c.what);

        SceneNode facing;
        facing.setPosition(ship->position());
        facing.setRotationFromLookAt(track->interpolatedPositionAtIndexpositionAtIndex(float(c.lookAhead), 0));
        EXPECT_NEAR(ship->rotation().x, facing.rotation().x, 1e-3f) << c.what;
        EXPECT_NEAR(ship->rotation().y, facing.rotation().y, 1e-3f) << c.what;
    }
}

TEST_F(EnemyshipGLTest, CountsOneRoundPerLap)
{
    constexpr int n = 120;  // 3 degrees of turn per point
    raceOn(leftRing(n, 20));
    auto ship = shipAt(0.0f, 1);
    int wraps = 0;
    for (int i = 0; i < 2000; ++i) {
        const float before = ship->nearestTrackpoint();
        const int16_t roundBefore = ship->round();
        tick(*ship);
        const bool wrapped = ship->nearestTrackpoint() < before;
        wraps += wrapped;
        ASSERT_EQ(ship->round(), roundBefore + (wrapped ? 1 : 0)) << "tick " << i;
        ASSERT_GT(ship->nearestTrackpoint(), -1.0f) << "tick " << i;
        ASSERT_LE(ship->nearestTrackpoint(), float(n - 1)) << "tick " << i;
        // The curve is measured one index on; within (−1, 0) it counts as straight.
        const float measuredAt = before + 1 > n - 1 ? before + 1 - n : before + 1;
        ASSERT_NEAR(ship->rotation().z, measuredAt < 0 ? 0.0f : 30.0f, 0.05f) << "bank at tick " << i;
    }
    EXPECT_GE(wraps, 5) << "2000 ticks at about 0.35 indices per tick";
    EXPECT_EQ(ship->round(), 1 + wraps);
}

// ------------------------------------------------------------ hits

TEST_F(EnemyshipGLTest, HitSpinsOnceWhileTheProgressDipsAndRecovers)
{
    raceOn(straightAlongX(400));
    auto ship = shipAt(10.25f);
    const double full = fullAdvance(0, 0);
    frame = 1000;
    ship->hit();
    EXPECT_TRUE(ship->isHit());
    EXPECT_EQ(ship->hitFrame(), 1000);
    --frame;  // the first tick below runs at the frame of the hit, t = 0

    for (int t = 0; t <= 60; ++t) {
        const float gained = tick(*ship);
        ASSERT_EQ(frame - ship->hitFrame(), t);
        EXPECT_NEAR(gained, (1 - std::sin(kPi * t / 60)) * full, kTolerance) << "t = " << t;
        EXPECT_FLOAT_EQ(ship->rotation().y, 6.0f * t) << "t = " << t;
        EXPECT_TRUE(ship->isHit()) << "t = " << t;
        expectPlacedOnItsPath(*ship, "t = " + std::to_string(t));
    }

    const float atEnd = ship->nearestTrackpoint();
    const float gained = tick(*ship);  // t = 61
    EXPECT_FALSE(ship->isHit());
    EXPECT_NEAR(gained, (1 + std::sin(kPi / 60)) * full, kTolerance) << "the formula still applies at t = 61";
    EXPECT_GT(gained, 1.05 * full);
    EXPECT_NEAR(ship->rotation().y, -90.0f, kTolerance) << "the path heading is back";
    EXPECT_GT(ship->nearestTrackpoint(), atEnd);

    EXPECT_NEAR(tick(*ship), full, kTolerance) << "normal driving again";
}

TEST_F(EnemyshipGLTest, StandsStillHalfwayThroughAHit)
{
    raceOn(straightAlongX(400));
    auto ship = shipAt(10.25f);
    ship->hit();
    frame += 29;  // the tick below runs at t = 30
    const float before = ship->nearestTrackpoint();
    tick(*ship);
    EXPECT_FLOAT_EQ(ship->nearestTrackpoint(), before);
    EXPECT_FLOAT_EQ(ship->rotation().y, 180.0f);
}

TEST_F(EnemyshipGLTest, SecondHitRestartsTheCount)
{
    raceOn(straightAlongX(400));
    auto ship = shipAt(10.0f);
    ship->hit();
    const int32_t first = frame;
    for (int t = 1; t <= 40; ++t)
        tick(*ship);

    ship->hit();
    EXPECT_EQ(ship->hitFrame(), first + 40);
    --frame;  // the next tick runs at the second hit's frame
    for (int t = 0; t <= 60; ++t) {
        tick(*ship);
        EXPECT_TRUE(ship->isHit()) << "t = " << t << " of the second hit";
        EXPECT_FLOAT_EQ(ship->rotation().y, 6.0f * t) << "t = " << t << " of the second hit";
    }
    tick(*ship);
    EXPECT_FALSE(ship->isHit()) << "over 61 ticks after the second hit, not the first";
}

TEST_F(EnemyshipGLTest, ProgressNeverFallsBackOverALongRunWithHits)
{
    constexpr int n = 120;
    raceOn(leftRing(n, 20));
    trackNum = 2;
    auto ship = shipAt(100.0f);
    const double start = progress(*ship, n);
    double previous = start;
    for (int i = 0; i < 3000; ++i) {
        // A hit every 100 ticks, half of them restarted 40 ticks later.
        if (i % 100 == 0 || (i % 200 == 40))
            ship->hit();
        tick(*ship);
        const double now = progress(*ship, n);
        // One float rounding step of the index is all that may be lost when a
        // tick's advance is exactly zero.
        ASSERT_GE(now, previous - 1e-5) << "tick " << i;
        ASSERT_GT(ship->nearestTrackpoint(), -2.0f) << "tick " << i;
        previous = now;
    }
    EXPECT_GT(previous - start, 3 * n) << "the run covers several laps";
}

// ------------------------------------------------------------ paths and copies

TEST_F(EnemyshipGLTest, DrivesTheEnemyPathOfItsSlot)
{
    // Path k lies at height 10·k: the ship's height tells which path it drives.
    raceOn([](int slot) {
        std::vector<Vector3D> records = straightAlongX(100);
        for (Vector3D& p : records)
            p.y = 10.0f * slot;
        return records;
    });
    for (int16_t slot = 0; slot < Track::kEnemyPaths; ++slot) {
        auto ship = shipAt(5.0f);
        ship->setEnemyIndex(slot);
        tick(*ship);
        EXPECT_NEAR(ship->position().y, 10.0f * slot + 2.0f, kTolerance) << "slot " << slot;
    }
}

TEST_F(EnemyshipGLTest, CopySharesTheMeshButDrivesOnItsOwn)
{
    raceOn(straightAlongX(200));
    auto first = shipAt(10.0f, 0);
    Enemyship second(*first);
    EXPECT_EQ(&second.octree(), &first->octree()) << "one mesh for both";
    EXPECT_EQ(second.vertexVBOName(), first->vertexVBOName());

    second.setEnemyIndex(5);
    second.setNearestTrackpoint(50.0f);
    second.setRound(1);
    second.hit();
    tick(*first);
    EXPECT_EQ(first->enemyIndex(), 0);
    EXPECT_EQ(first->round(), 0);
    EXPECT_FALSE(first->isHit());
    EXPECT_NEAR(first->nearestTrackpoint(), 10.0 + fullAdvance(0, 0), kTolerance);
    EXPECT_FLOAT_EQ(second.nearestTrackpoint(), 50.0f);
}

TEST_F(EnemyshipGLTest, FreshShipStandsAtTheStartUnhit)
{
    auto ship = std::make_unique<Enemyship>("drone");
    EXPECT_FALSE(ship->isHit());
    EXPECT_EQ(ship->hitFrame(), 0);
    EXPECT_EQ(ship->round(), 0);
    EXPECT_EQ(ship->enemyIndex(), 0);
    EXPECT_EQ(ship->nearestTrackpoint(), 0.0f);
    EXPECT_EQ(ship->name(), "drone");
    EXPECT_EXIT(Enemyship("ghost"), ::testing::ExitedWithCode(1), "^Error: there is no octree named: ghost$");
}

}  // namespace
