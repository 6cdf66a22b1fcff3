// What the race's rules raise for the player to see and hear, kept by a
// recording sink on a small race made in code: a wall hit's sound, the
// wrong-way message, a bonus box's sound, an elimination's sound and message,
// the flame size and field of view of every driving tick, and the lap
// changes with the placing the display and the results take. With the
// recording sink in place nothing of the window's presentation changes.
#include "effects/FireParticlesystem.h"
#include "game/RecordingEventSink.h"
#include "game/Weapon.h"
#include "support/RaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Yaw in degrees of a node facing +x.
constexpr float kFacingPlusX = -90.0f;
// The first tick in which the ship drives.
constexpr int32_t kFirstRacingFrame = 181;
// Points of the ring track the lap tests drive round.
constexpr int kRingPoints = 400;
constexpr float kUntouchedFireSize = 7.0f;

using Kind = RaceEvent::Kind;

std::string described(const std::vector<RaceEvent>& events)
{
    std::string text;
    for (const RaceEvent& event : events)
        text += "[" + describe(event) + "] ";
    return text;
}

// The sounds and messages among `events`, in order.
std::vector<RaceEvent> soundsAndMessages(const std::vector<RaceEvent>& events)
{
    std::vector<RaceEvent> chosen;
    for (const RaceEvent& event : events)
        if (event.kind == Kind::kSound || event.kind == Kind::kMessage)
            chosen.push_back(event);
    return chosen;
}

class RaceEventGLTest : public RaceFixture {
protected:
    void SetUp() override
    {
        RaceFixture::SetUp();
        resources.write("bonus.octree", buildOctree(MeshShapes::box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})));
        exhaust = std::make_unique<FireParticlesystem>(16);
        exhaust->setSize(kUntouchedFireSize);
        ::fire = exhaust.get();
        fovBefore = scene->camera()->fov();
        raceEvents = &recorded;
    }
    void TearDown() override
    {
        weapon.reset();
        boxes.clear();
        RaceFixture::TearDown();
        exhaust.reset();
    }

    // A ship on a straight racing line at x = `x`, facing +x, ready to race.
    Playership& racingShip(float x, Vector3D velocity)
    {
        buildTrack(straightPath(500));
        Playership& ship = buildShip({x, 3, 0});
        ship.setRotation({0, kFacingPlusX, 0});
        ship.setVelocity(velocity);
        ship.setRound(1);
        ship.setCurrpoint(int32_t(x) + 1);
        frame = kFirstRacingFrame;
        return ship;
    }
    // A standing ship on a ring of racing-line points, on lap `round`.
    Playership& ringShip(int16_t round, int32_t currpoint)
    {
        buildTrack(ring(kRingPoints, 60));
        Playership& ship = buildShip();
        ship.setRound(round);
        ship.setCurrpoint(currpoint);
        frame = kFirstRacingFrame;
        return ship;
    }
    // Puts the standing ship on racing-line point k (where it hovers) for one tick.
    void visit(Playership& ship, int k)
    {
        ship.setVelocity({0, 0, 0});
        Vector3D at = track->positionAtIndex(uint16_t(k));
        at.y += 1.0f;
        ship.setPosition(at);
        tick(ship);
    }
    void addBonusBox(Vector3D position)
    {
        boxes.push_back(std::make_unique<Octree>("bonus"));
        boxes.back()->setPosition(position);
        bonusboxen.push_back(boxes.back().get());
    }
    // Nothing of the window's presentation moved: the events only were kept.
    void expectThePresentationUntouched(const std::string& what) const
    {
        EXPECT_EQ(tmpMsg->text, "old") << what;
        EXPECT_EQ(scene->camera()->fov(), fovBefore) << what;
        EXPECT_EQ(exhaust->size(), kUntouchedFireSize) << what;
    }

    RecordingEventSink recorded;
    std::unique_ptr<FireParticlesystem> exhaust;
    std::unique_ptr<Weapon> weapon;
    std::vector<std::unique_ptr<Octree>> boxes;
    float fovBefore = 0.0f;
};

TEST_F(RaceEventGLTest, TheShipsRulesRaiseTheirSoundsAndMessagesInsteadOfPlayingThem)
{
    const struct Case {
        const char* name;
        std::function<void()> drive;
        std::vector<RaceEvent> expected;
    } cases[] = {
        {"a wall hit",
         [this] {
             buildBorder(MeshShapes::quad({20, -10, 50}, {0, 30, 0}, {0, 0, -100}));
             tick(racingShip(19.3f, {0.5f, 0, 0}));
         },
         {RaceEvent::sound("wall")}},
        {"a bonus box touched",
         [this] {
             Playership& ship = racingShip(10.0f, {0, 0, 0});
             addBonusBox({10, 3, 0});
             tick(ship);
         },
         {RaceEvent::sound("bonus")}},
        {"a step back along the racing line, then standing still",
         [this] {
             Playership& ship = ringShip(1, 51);
             for (int k : {50, 49, 49})
                 visit(ship, k);
         },
         {RaceEvent::message("Wrong Way!")}},
        {"a lap driven forward warns of nothing",
         [this] {
             Playership& ship = ringShip(1, 390);
             for (int k : {392, 395, 398, 399, 0, 1, 3})
                 visit(ship, k);
         },
         {}},
    };
    for (const Case& c : cases) {
        recorded.clear();
        bonusboxen.clear();
        border.reset();
        c.drive();
        const std::vector<RaceEvent> raised = soundsAndMessages(recorded.events());
        EXPECT_EQ(raised, c.expected) << c.name << ": " << described(recorded.events());
        expectThePresentationUntouched(c.name);
    }
}

TEST_F(RaceEventGLTest, AnEliminationRaisesItsSoundAndThenItsMessage)
{
    buildTrack(straightPath(500));
    buildShip({10, 3, 0});
    weapon = std::make_unique<Weapon>();
    addEnemy({30.5f, 2, 0}, 30.0f);
    frame = 500;
    weapon->setPosition({10, 3, 0});
    weapon->setRotation({0, kFacingPlusX, 0});
    weapon->setSpeed({1.5f, 0, 0});
    weapon->setType(kPlasmaBolt);
    weapon->deploy();
    for (int t = 0; weapon->enabled() && t < 100; ++t)
        tick(*weapon);
    const std::vector<RaceEvent> raised = soundsAndMessages(recorded.events());
    ASSERT_GE(raised.size(), 2u) << described(recorded.events());
    EXPECT_EQ(raised[raised.size() - 2], RaceEvent::sound("elemination")) << described(raised);
    EXPECT_EQ(raised.back(), RaceEvent::message("Eliminated Enemy!")) << described(raised);
    EXPECT_EQ(raceTally.shipsEliminated, 1);
    expectThePresentationUntouched("the elimination");
}

// The flames follow the speed of the tick's move and the view the speed-up,
// both raised in the move, so the presentation sets them where it always did.
TEST_F(RaceEventGLTest, EveryDrivingTickRaisesTheFlameSizeAndThenTheView)
{
    const struct Case {
        const char* name;
        int32_t speedupEnabled;
        float speedup;
        float fov;
    } cases[] = {
        {"no speed-up", 0, 0.0f, 45.0f},
        {"half a speed-up", 1, 0.5f, 60.0f},
        {"a whole speed-up", 1, 1.0f, 75.0f},
    };
    for (const Case& c : cases) {
        recorded.clear();
        Playership& ship = racingShip(10.0f, {1, 0, 0.5f});
        suEnabled = c.speedupEnabled;
        suSpeedup = c.speedup;
        tick(ship);
        const std::vector<RaceEvent> flames = recorded.ofKind(Kind::kFlameSize);
        ASSERT_EQ(flames.size(), 1u) << c.name << ": " << described(recorded.events());
        EXPECT_FLOAT_EQ(flames[0].value, std::hypot(ship.velocity().x, ship.velocity().z)) << c.name;
        ASSERT_EQ(recorded.events().size(), 2u) << c.name << ": " << described(recorded.events());
        EXPECT_EQ(recorded.events()[1], RaceEvent::fieldOfView(c.fov)) << c.name;
        expectThePresentationUntouched(c.name);
    }
    suEnabled = 0;
    suSpeedup = 0.0f;
}

// The display and the results take the placing at the lap change, which
// comes before the tick's own placing: the one the previous tick left.
TEST_F(RaceEventGLTest, LapChangesCarryThePlacingFromBeforeTheTickIntoTheLapClock)
{
    Playership& ship = ringShip(0, 0);
    frame = Playership::kCountdownTicks;
    ship.setPlacing(9);
    visit(ship, 1);
    ASSERT_EQ(ship.round(), 1);
    EXPECT_EQ(recorded.ofKind(Kind::kLapStarted), (std::vector<RaceEvent>{RaceEvent::lapStarted(1, 9, false)}))
        << described(recorded.events());
    EXPECT_EQ(ship.placing(), 1) << "alone on the track once the tick is over";

    std::vector<int32_t> crossings = {kFirstRacingFrame};
    for (int16_t round : {2, 3, 4}) {
        recorded.clear();
        for (int k : {100, 200, 300, 398})
            visit(ship, k);
        const int16_t placingBefore = int16_t(round + 1);
        ship.setPlacing(placingBefore);
        visit(ship, 1);  // over the line
        crossings.push_back(frame);
        ASSERT_EQ(ship.round(), round);
        EXPECT_EQ(ship.placing(), 1) << "round " << round;
        const bool finishes = round == raceSetup.finishedRound();
        const std::vector<RaceEvent> laps = recorded.ofKind(finishes ? Kind::kRaceFinished : Kind::kLapStarted);
        EXPECT_EQ(laps, (std::vector<RaceEvent>{RaceEvent::lapStarted(round, placingBefore, finishes)}))
            << "round " << round << ": " << described(recorded.events());
    }
    EXPECT_EQ(ship.lapClock().startTicks(), crossings);
    EXPECT_EQ(ship.lapClock().lapTicks(3), (std::vector<int32_t>{5, 5, 5}));
    EXPECT_TRUE(ship.lapClock().finished());
    EXPECT_EQ(ship.lapClock().finishPlacing(), 5) << "the placing the last crossing's tick began with";
}

}  // namespace
